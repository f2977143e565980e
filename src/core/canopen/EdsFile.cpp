/*
 * Reads a CANopen EDS or DCF data sheet into an EdsDevice. ParseEds drops a byte order mark and
 * decodes text that is not UTF-8 as code page 1252. IniText then splits the text into sections and
 * keys by lower-case name, and Reader walks the object sections in address order. Each object in
 * the profile area, and in the communication area when EdsOptions asks for it, becomes one
 * variable per fixed-size entry, or an unsized entry with the reason it has no size. Errors in the
 * file raise AppError naming the file and the line, or the section and key.
 */
#include "canopen/EdsFile.h"

#include "platform/AppError.h"
#include "platform/FileRead.h"
#include "text/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace zantor::canopen {

namespace {

// Object codes as the ObjectType key writes them; ObjectTypeWord words the ones that are not read
// as variables, arrays or records.
enum ObjectType : std::uint32_t {
    Null = 0,
    Domain = 2,
    DefType = 5,
    DefStruct = 6,
    Var = 7,
    Array = 8,
    Record = 9
};

struct DataTypeInfo {
    std::uint32_t code;
    const char* name;
    std::size_t bytes; // 0: no fixed size
};

// A bytes value of 0 makes EdsTypeSize return no size, so variables of such a type go to the
// unsized list.
constexpr DataTypeInfo kDataTypes[] = {
    {0x01, "BOOLEAN", 1},         {0x02, "INTEGER8", 1},       {0x03, "INTEGER16", 2},
    {0x04, "INTEGER32", 4},       {0x05, "UNSIGNED8", 1},      {0x06, "UNSIGNED16", 2},
    {0x07, "UNSIGNED32", 4},      {0x08, "REAL32", 4},         {0x09, "VISIBLE_STRING", 0},
    {0x0A, "OCTET_STRING", 0},    {0x0B, "UNICODE_STRING", 0}, {0x0C, "TIME_OF_DAY", 6},
    {0x0D, "TIME_DIFFERENCE", 6}, {0x0F, "DOMAIN", 0},         {0x10, "INTEGER24", 3},
    {0x11, "REAL64", 8},          {0x12, "INTEGER40", 5},      {0x13, "INTEGER48", 6},
    {0x14, "INTEGER56", 7},       {0x15, "INTEGER64", 8},      {0x16, "UNSIGNED24", 3},
    {0x18, "UNSIGNED40", 5},      {0x19, "UNSIGNED48", 6},     {0x1A, "UNSIGNED56", 7},
    {0x1B, "UNSIGNED64", 8},
};

const DataTypeInfo* FindType(std::uint32_t code) {
    for (const DataTypeInfo& type : kDataTypes)
        if (type.code == code) return &type;
    return nullptr;
}

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    // The * width pads with zeros to at least digits: Hex(0x1A00, 4) is "0x1A00" and Hex(7, 1) is
    // "0x7".
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Only ASCII letters are lowered, so UTF-8 bytes of other characters pass unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Only spaces and tabs count; a text of nothing else becomes empty.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// An unsigned number as data sheets write them: decimal, 0x hexadecimal or, with a leading 0, octal.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned base = 10;
    // Example: "0x180" reads as 384 in base 16, "010" as 8 in base 8, and "0" alone as 0 in base
    // 10; "0x" with no digits falls to base 8 and fails on the x.
    if (text.size() > 2 && text[0] == '0' && Lower(text[1]) == 'x') {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (Lower(c) >= 'a' && Lower(c) <= 'f')
            digit = unsigned(Lower(c) - 'a' + 10);
        else
            return std::nullopt;
        // A digit too large for the base fails, as does a value that would pass UINT64_MAX on this
        // step.
        if (digit >= base || value > (UINT64_MAX - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

struct Section {
    std::string name; // as the file writes it, for messages
    std::unordered_map<std::string, std::string> keys;
};

// The INI layer: sections by their name in lower case; a key given twice keeps its last value.
class IniText {
public:
    IniText(std::string_view text, const std::string& fileName) {
        Section* current = nullptr;
        std::size_t lineNumber = 0;
        // Lines end at \n; a \r before it is dropped, so CRLF files read alike.
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++lineNumber;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            line = Trim(line);
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line[0] == '[') {
                const std::size_t close = line.find(']');
                const std::string_view rest =
                    close == std::string_view::npos ? "" : Trim(line.substr(close + 1));
                // Only a comment may follow the closing bracket; anything else, or no bracket at
                // all, stops the read.
                if (close == std::string_view::npos || (!rest.empty() && rest[0] != ';'))
                    throw AppError(FormatText("The file \"%s\", line %s: \"%s\" is not a section name.",
                                              {fileName, std::to_string(lineNumber), line}));
                const std::string_view name = Trim(line.substr(1, close - 1));
                // A section named twice, in any case, is one section: the first spelling stays for
                // messages, and the later keys add to or replace the earlier ones.
                auto [it, added] = sections_.try_emplace(LowerCase(name));
                if (added) it->second.name = std::string(name);
                current = &it->second;
                continue;
            }
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos)
                throw AppError(
                    FormatText("The file \"%s\", line %s: \"%s\" is neither a section, a key nor a comment.",
                               {fileName, std::to_string(lineNumber), line}));
            // Keys before the first section belong to none and are not read.
            if (current)
                current->keys[LowerCase(Trim(line.substr(0, equals)))] =
                    std::string(Trim(line.substr(equals + 1)));
        }
    }

    const Section* Find(const std::string& lowerName) const {
        const auto it = sections_.find(lowerName);
        return it == sections_.end() ? nullptr : &it->second;
    }
    const std::unordered_map<std::string, Section>& sections() const { return sections_; }

private:
    std::unordered_map<std::string, Section> sections_;
};

// An object section's name: four hexadecimal digits, with "sub" and one or two more for a sub-object.
struct ObjectAddress {
    std::uint16_t index = 0;
    std::optional<std::uint8_t> subIndex;
};

std::optional<ObjectAddress> ParseSectionName(std::string_view lower) {
    // Example: "1a00" is index 0x1A00 alone, and "1a00sub3" and "1a00sub1f" carry sub-index 3 and
    // 0x1F; "1a00name" fails, as "nam" is not "sub".
    if (lower.size() < 4 || !std::all_of(lower.begin(), lower.begin() + 4, IsHexDigit)) return std::nullopt;
    ObjectAddress address{static_cast<std::uint16_t>(*ParseUnsigned("0x" + std::string(lower.substr(0, 4)))),
                          {}};
    const std::string_view rest = lower.substr(4);
    if (rest.empty()) return address;
    if (rest.size() < 4 || rest.size() > 5 || rest.substr(0, 3) != "sub" ||
        !std::all_of(rest.begin() + 3, rest.end(), IsHexDigit))
        return std::nullopt;
    address.subIndex = static_cast<std::uint8_t>(*ParseUnsigned("0x" + std::string(rest.substr(3))));
    return address;
}

class Reader {
public:
    Reader(const IniText& ini, const std::string& fileName, const EdsOptions& options)
        : ini_(ini), fileName_(fileName), options_(options) {}

    EdsDevice Read() {
        EdsDevice device;
        // The standard spells the section with one m; some tools write two.
        const Section* commissioning = ini_.Find("devicecomissioning");
        if (!commissioning) commissioning = ini_.Find("devicecommissioning");
        if (commissioning)
            if (commissioning->keys.contains("nodeid"))
                device.nodeId = static_cast<int>(Number(*commissioning, "nodeid", "NodeID", 0xFF));
        // A node id from the options wins over the file's NodeID; device.nodeId keeps what the
        // file says.
        nodeId_ = options_.nodeId ? options_.nodeId : device.nodeId;

        // Objects, and the sub-object sections of each, in address order.
        std::map<std::uint16_t, const Section*> objects;
        std::map<std::uint16_t, std::map<std::uint8_t, const Section*>> subObjects;
        // The sections are visited in hash order; the two maps put objects and sub-objects in
        // address order. A section name that is not an address, such as a Name section, is passed
        // over.
        for (const auto& [lower, section] : ini_.sections()) {
            const std::optional<ObjectAddress> address = ParseSectionName(lower);
            if (!address) continue;
            if (address->subIndex)
                subObjects[address->index][*address->subIndex] = &section;
            else
                objects[address->index] = &section;
        }
        if (objects.empty())
            throw AppError(FormatText("The file \"%s\" is not an EDS or DCF file: it has no object sections.",
                                      {fileName_}));

        for (const auto& [index, section] : objects) {
            // Example: 0x1800 is read only with communicationArea set, 0x6040 always, and indexes
            // below 0x1000 or above 0x9FFF never.
            const bool communication = index >= 0x1000 && index <= 0x1FFF;
            const bool profile = index >= 0x2000 && index <= 0x9FFF;
            if (!profile && !(communication && options_.communicationArea)) continue;
            const std::string name = Name(*section, Hex(index, 4));
            const std::uint64_t type = ObjectTypeOf(*section);
            if (type == Var) {
                Variable(device, index, 0, name, *section);
            } else if (type == Array || type == Record) {
                // A CompactSubObj above 0 means the whole array is in this section, and any
                // sub-object sections of it are not read.
                const std::uint64_t compact = section->keys.contains("compactsubobj")
                                                  ? Number(*section, "compactsubobj", "CompactSubObj", 0xFE)
                                                  : 0;
                if (compact > 0) {
                    Compact(device, index, name, *section, compact);
                    continue;
                }
                const auto subs = subObjects.find(index);
                // An array or record with neither sub-object sections nor CompactSubObj adds
                // nothing to the device.
                if (subs == subObjects.end()) continue;
                for (const auto& [subIndex, sub] : subs->second) {
                    // Sub-index 0 of a record or an array counts its entries.
                    if (subIndex == 0) continue;
                    const std::uint64_t subType = ObjectTypeOf(*sub);
                    // A sub-object's name joins the parent's, with "sub 3" standing in when the
                    // sub-object names none.
                    const std::string subName = name + " - " + Name(*sub, "sub " + std::to_string(subIndex));
                    if (subType == Var)
                        Variable(device, index, subIndex, subName, *sub);
                    else
                        device.unsized.push_back({index, subIndex, subName, ObjectTypeWord(subType)});
                }
            } else {
                // A DOMAIN, NULL, DEFTYPE or DEFSTRUCT object, or one of an unknown type, goes to
                // unsized with its wording.
                device.unsized.push_back({index, 0, name, ObjectTypeWord(type)});
            }
        }
        return device;
    }

private:
    std::uint64_t Number(const Section& section, const std::string& key, const char* keyName,
                         std::uint64_t max) {
        // Every caller checks that the key is present, so at() finds it.
        const std::string& text = section.keys.at(key);
        std::string_view rest = text;
        std::uint64_t sum = 0;
        bool read = !rest.empty();
        // A value may add the node id: "$NODEID+0x180", "0x180+$NODEID".
        while (read && !rest.empty()) {
            const std::size_t plus = rest.find('+');
            const std::string term = LowerCase(Trim(rest.substr(0, plus)));
            rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
            if (plus != std::string_view::npos && rest.empty()) read = false;
            if (term == "$nodeid") {
                // $NODEID with no node id from the options or the file gets a message of its own
                // that asks for one.
                if (!nodeId_)
                    throw AppError(
                        FormatText("The file \"%s\", section [%s], key %s: \"%s\" needs a node id; "
                                   "give one.",
                                   {fileName_, section.name, keyName, text}));
                sum += std::uint64_t(*nodeId_);
            } else if (const std::optional<std::uint64_t> value = ParseUnsigned(term);
                       value && *value <= max) {
                sum += *value;
            } else {
                read = false;
            }
        }
        // The sum is checked again, as two terms each within max may together pass it.
        if (!read || sum > max)
            throw AppError(
                FormatText("The file \"%s\", section [%s], key %s: \"%s\" is not a number from 0 to %s.",
                           {fileName_, section.name, keyName, text, std::to_string(max)}));
        return sum;
    }

    // VAR when the key is absent.
    std::uint64_t ObjectTypeOf(const Section& section) {
        return section.keys.contains("objecttype") ? Number(section, "objecttype", "ObjectType", 0xFF)
                                                   : std::uint64_t{Var};
    }

    static std::string ObjectTypeWord(std::uint64_t type) {
        switch (type) {
        case Domain:
            return "a DOMAIN, which has no fixed size";
        case Null:
            return "a NULL object, no variable";
        case DefType:
            return "a DEFTYPE object, no variable";
        case DefStruct:
            return "a DEFSTRUCT object, no variable";
        default:
            return "of object type " + Hex(std::uint32_t(type), 1) + ", which this program does not know";
        }
    }

    // Control characters would not go into the table's XML file; a name is one line.
    static std::string CleanName(std::string_view text, const std::string& fallback) {
        std::string name;
        for (std::size_t pos = 0; pos < text.size();) {
            // The test is made on code points, and U+FFFE and U+FFFF become spaces as well as
            // control characters and DEL.
            const char32_t c = text::NextCodePoint(text, pos);
            text::AppendUtf8(name, c < 0x20 || c == 0x7F || c == 0xFFFE || c == 0xFFFF ? U' ' : c);
        }
        name = std::string(Trim(name));
        // A name that is blank after cleaning takes the fallback, such as "0x2000" for an object
        // or "sub 3" for a sub-object.
        return name.empty() ? fallback : name;
    }

    static std::string Name(const Section& section, const std::string& fallback) {
        const auto it = section.keys.find("parametername");
        return CleanName(it == section.keys.end() ? "" : it->second, fallback);
    }

    // typeSection holds DataType and AccessType: the variable's own section, or a compact array's.
    void Variable(EdsDevice& device, std::uint16_t index, std::uint8_t subIndex, const std::string& name,
                  const Section& typeSection) {
        // Without DataType a variable cannot be sized, so the read stops with an AppError naming
        // the section.
        if (!typeSection.keys.contains("datatype"))
            throw AppError(FormatText("The file \"%s\", section [%s] has no key DataType.",
                                      {fileName_, typeSection.name}));
        const auto dataType = static_cast<std::uint32_t>(Number(typeSection, "datatype", "DataType", 0xFFFF));
        const std::optional<std::size_t> bytes = EdsTypeSize(dataType);
        // Types with no fixed size and unknown codes both go to unsized, with a reason that tells
        // the two apart.
        if (!bytes) {
            device.unsized.push_back(
                {index, subIndex, name,
                 FindType(dataType) ? "of type " + EdsTypeName(dataType) + ", which has no fixed size"
                                    : "of " + EdsTypeName(dataType) + ", which this program does not know"});
            return;
        }
        const auto access = typeSection.keys.find("accesstype");
        const std::string accessType = access == typeSection.keys.end() ? "" : LowerCase(access->second);
        // Only these access types count as writable; ro, const or a missing AccessType give a
        // read-only variable.
        const bool writable =
            accessType == "rw" || accessType == "wo" || accessType == "rww" || accessType == "rwr";
        device.variables.push_back({index, subIndex, name, writable, *bytes});
    }

    // An array written in one section: sub-indexes 1 to count of its type, named in its Name section.
    void Compact(EdsDevice& device, std::uint16_t index, const std::string& name, const Section& section,
                 std::uint64_t count) {
        // The names section is the index's four hex digits in lower case followed by "name": index
        // 0x1A00 looks up [1a00name].
        const Section* names = ini_.Find(LowerCase(Hex(index, 4).substr(2)) + "name");
        std::map<std::uint64_t, std::string> subNames;
        // Its keys are sub-indexes as ParseUnsigned reads them; NrOfEntries and keys that are not
        // numbers are skipped.
        if (names)
            for (const auto& [key, value] : names->keys)
                if (key != "nrofentries")
                    if (std::optional<std::uint64_t> sub = ParseUnsigned(key)) subNames[*sub] = value;
        for (std::uint64_t sub = 1; sub <= count; ++sub) {
            const auto found = subNames.find(sub);
            const std::string subName =
                CleanName(found == subNames.end() ? "" : found->second, std::to_string(sub));
            // Every entry takes DataType and AccessType from the array's own section, so a missing
            // DataType throws at sub-index 1.
            Variable(device, index, static_cast<std::uint8_t>(sub), name + " - " + subName, section);
        }
    }

    const IniText& ini_;
    const std::string& fileName_;
    const EdsOptions& options_;
    std::optional<int> nodeId_;
};

} // namespace

std::optional<std::size_t> EdsTypeSize(std::uint32_t dataType) {
    const DataTypeInfo* type = FindType(dataType);
    if (!type || type->bytes == 0) return std::nullopt;
    return type->bytes;
}

std::string EdsTypeName(std::uint32_t dataType) {
    const DataTypeInfo* type = FindType(dataType);
    // Unknown codes are named by number, as in "data type 0x0020".
    return type ? type->name : "data type " + Hex(dataType, 4);
}

EdsDevice ParseEds(std::string_view text, const std::string& fileName, const EdsOptions& options) {
    // A UTF-8 byte order mark is dropped before the UTF-8 check and the INI read.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Data sheets are often written in a Windows code page rather than UTF-8.
    std::string decoded;
    if (!text::IsValidUtf8(text)) {
        // Text that is not valid UTF-8 is decoded as code page 1252; decoded holds the result
        // while text points into it.
        decoded = text::DecodeCodePage(text, 1252);
        text = decoded;
    }
    const IniText ini(text, fileName);
    return Reader(ini, fileName, options).Read();
}

EdsDevice ReadEdsFile(const std::filesystem::path& file, const EdsOptions& options) {
    // The read is capped at kMaxTableFileBytes, and the path's string names the file in every
    // message.
    return ParseEds(ReadFileBytes(file, kMaxTableFileBytes, "EDS file"), file.string(), options);
}

} // namespace zantor::canopen
