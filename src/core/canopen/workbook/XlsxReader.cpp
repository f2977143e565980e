/*
 * Reads an .xlsx workbook from a ZipPackage and turns each sheet's cells into text. The
 * constructor follows the package relationships to the main workbook part, checks that its root is
 * a workbook, keeps that part's relationships, and lists each sheet's name and relationship id in
 * document order. ReadSheet finds the sheet by name, resolves its part through those
 * relationships, and walks sheetData row by row and cell by cell. It converts each stored value by
 * its cell type and hands the text to a SheetBuilder. Shared strings are loaded on first need and
 * kept for later sheets, and any inconsistent part is reported through Fail or builder.Fail.
 */
#include "canopen/workbook/XlsxReader.h"

#include "canopen/workbook/SheetBuilder.h"

#include <algorithm>

namespace zantor::workbook {

namespace {

// Keeps a cell text that is nothing but blanks, as in <t xml:space="preserve"> </t>.
constexpr unsigned kXmlOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// Relationship types are matched by their last segment, so "/officeDocument" or "/sharedStrings"
// match whatever namespace URI comes before it.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A relationship target as a part name: relative to the source part's folder, or absolute ("/xl/...").
std::optional<std::string> ResolvePart(std::string_view sourcePart, std::string_view target) {
    // A target starting with '/' is taken from the package root without that slash. Any other
    // target is appended to the source part's folder, so source "xl/workbook.xml" with target
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; the package-level source "" has no
    // folder.
    std::string path;
    if (!target.empty() && target.front() == '/') {
        path = target.substr(1);
    } else {
        const std::size_t slash = sourcePart.rfind('/');
        path = std::string(slash == std::string_view::npos ? std::string_view()
                                                           : sourcePart.substr(0, slash + 1));
        path += target;
    }
    // Empty and "." segments are dropped and ".." removes the segment before it, so
    // "xl/worksheets/../sharedStrings.xml" becomes "xl/sharedStrings.xml". A ".." with nothing
    // left to remove would climb out of the package and yields nothing.
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (segments.empty()) return std::nullopt;
            segments.pop_back();
        } else {
            segments.push_back(segment);
        }
    }
    // A path that normalizes to nothing, such as "/" or ".", names no part.
    if (segments.empty()) return std::nullopt;
    std::string part;
    for (std::string_view segment : segments)
        part += (part.empty() ? "" : "/") + std::string(segment);
    return part;
}

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels", the package's in "_rels/.rels".
std::string RelationshipsPart(std::string_view part) {
    // For the package-level source "" there is no slash, so folder and name are both empty and the
    // result is "_rels/.rels".
    const std::size_t slash = part.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

// Only direct text and CDATA children are joined; text inside nested elements is not included.
std::string TextOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

// Four hex digits give at most 0xFFFF, so one to three bytes suffice; for example, 0xE9 becomes
// 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The -1 for a non-hex character tells DecodeEscapes that the sequence is not an escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cell texts carry characters XML cannot hold as "_xHHHH_" (a carriage return as "_x000D_").
std::string DecodeEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An escape needs seven characters: '_', 'x', four hex digits and a closing '_'. The digit
        // loop stops at the first bad digit by setting code to -1.
        if (text[i] == '_' && text.size() - i >= 7 && text[i + 1] == 'x' && text[i + 6] == '_') {
            int code = 0;
            for (std::size_t k = 2; k < 6 && code >= 0; ++k) {
                const int digit = HexDigit(text[i + k]);
                code = digit < 0 ? -1 : code * 16 + digit;
            }
            // On a bad digit the '_' is copied as it stands and scanning resumes at the next
            // character, so "_xZZZZ_" stays literal while "_x000D_" gives code 13, a carriage
            // return.
            if (code >= 0) {
                // A lone surrogate half is no character.
                AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : static_cast<unsigned>(code));
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A shared or inline string: its <t>, or the <t> of each of its runs <r>; phonetic hints are left out.
std::string RichText(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Comparing local names lets prefixed elements such as "x:t" match.
        const std::string_view name = LocalName(child.name());
        if (name == "t") {
            text += TextOf(child);
        } else if (name == "r") {
            if (pugi::xml_node t = ChildByLocalName(child, "t")) text += TextOf(t);
        }
    }
    // Escapes are decoded once, over the text of all runs joined.
    return DecodeEscapes(text);
}

// "C5" as column 3, row 5: one to three letters, then the row's digits.
bool ParseCellReference(std::string_view ref, std::uint64_t& row, std::uint64_t& column) {
    // Up to four letters are read so that a fourth letter is seen and refused below. Columns count
    // in base 26 from 1: "C" is 3 and "AB" is 1×26+2 = 28; the rest of "C5" parses as row 5.
    std::size_t letters = 0;
    column = 0;
    for (; letters < ref.size() && letters < 4; ++letters) {
        const char c = ref[letters];
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            column = column * 26 + static_cast<std::uint64_t>(c - 'a' + 1);
        } else {
            break;
        }
    }
    const std::optional<std::uint64_t> number = ParseDecimal(ref.substr(letters));
    // The reference is refused if it has no letters or more than three, a column beyond
    // kMaxColumns, or a row that is not a decimal within 1 to kMaxRows.
    if (letters == 0 || letters > 3 || column > kMaxColumns || !number || *number < 1 || *number > kMaxRows)
        return false;
    row = *number;
    return true;
}

} // namespace

XlsxReader::XlsxReader(std::unique_ptr<ZipPackage> package) : package_(std::move(package)) {
    // The package's own relationships come from source "". Since the map is ordered by Id, the
    // first officeDocument link in Id order becomes the main part.
    for (const auto& [id, link] : ReadRelationships(""))
        if (EndsWith(link.type, "/officeDocument")) {
            workbookPart_ = link.part;
            break;
        }
    if (workbookPart_.empty()) Fail(package_->File(), "it names no main document");

    pugi::xml_document doc;
    package_->LoadXml(doc, workbookPart_, kXmlOptions);
    const pugi::xml_node root = doc.document_element();
    if (LocalName(root.name()) != "workbook")
        Fail(package_->File(), "it is not a spreadsheet (its main part is " + workbookPart_ + ")");
    // These links are kept so that ReadSheet and SharedStrings can resolve relationship ids later.
    workbookLinks_ = ReadRelationships(workbookPart_);

    // Without a sheets element the list node is null, the loop does not run, and the workbook has
    // no sheets.
    const pugi::xml_node list = ChildByLocalName(root, "sheets");
    for (pugi::xml_node sheet = list.first_child(); sheet; sheet = sheet.next_sibling()) {
        if (sheet.type() != pugi::node_element || LocalName(sheet.name()) != "sheet") continue;
        const pugi::xml_attribute name = sheet.attribute("name");
        if (!name) Fail(package_->File(), "a sheet of " + workbookPart_ + " has no name");
        // The id attribute is namespaced (as in "r:id"), so it is found by local name. When it is
        // missing, the stored id is empty.
        sheets_.push_back({name.value(), AttributeByLocalName(sheet, "id").value()});
    }
}

std::map<std::string, XlsxReader::Relationship>
XlsxReader::ReadRelationships(const std::string& sourcePart) const {
    std::map<std::string, Relationship> links;
    const std::string relsPart = RelationshipsPart(sourcePart);
    // A part without a relationships part has no links; that is not an error.
    if (!package_->Has(relsPart)) return links;
    pugi::xml_document doc;
    package_->LoadXml(doc, relsPart, kXmlOptions);
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node link = root.first_child(); link; link = link.next_sibling()) {
        if (link.type() != pugi::node_element || LocalName(link.name()) != "Relationship") continue;
        // External targets, such as links to web pages, are not parts of the package and are
        // skipped.
        if (std::string_view(link.attribute("TargetMode").value()) == "External") continue;
        const std::optional<std::string> part = ResolvePart(sourcePart, link.attribute("Target").value());
        if (!part)
            Fail(package_->File(), "a relationship in " + relsPart + " points outside the package (" +
                                       link.attribute("Target").value() + ")");
        // emplace keeps the first relationship when two share an Id.
        links.emplace(link.attribute("Id").value(), Relationship{link.attribute("Type").value(), *part});
    }
    return links;
}

const std::vector<std::string>& XlsxReader::SharedStrings() {
    // The optional is engaged before loading, so a workbook with no shared-strings part is
    // searched only once. Only the first sharedStrings link in Id order is read, and the list's
    // positions follow the order of the si elements.
    if (sharedStrings_) return *sharedStrings_;
    sharedStrings_.emplace();
    for (const auto& [id, link] : workbookLinks_) {
        if (!EndsWith(link.type, "/sharedStrings")) continue;
        pugi::xml_document doc;
        package_->LoadXml(doc, link.part, kXmlOptions);
        const pugi::xml_node root = doc.document_element();
        for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling())
            if (item.type() == pugi::node_element && LocalName(item.name()) == "si")
                sharedStrings_->push_back(RichText(item));
        break;
    }
    return *sharedStrings_;
}

std::vector<std::string> XlsxReader::SheetNames() {
    std::vector<std::string> names;
    for (const Sheet& sheet : sheets_)
        names.push_back(sheet.name);
    return names;
}

Worksheet XlsxReader::ReadSheet(const std::string& name) {
    // With duplicate names, the first sheet in workbook order is read.
    auto sheet = std::find_if(sheets_.begin(), sheets_.end(), [&](const Sheet& s) { return s.name == name; });
    if (sheet == sheets_.end()) Fail(package_->File(), "it has no sheet '" + name + "'");
    SheetBuilder builder(package_->File(), name);
    const auto link = workbookLinks_.find(sheet->relationshipId);
    if (link == workbookLinks_.end()) builder.Fail("has no part");

    pugi::xml_document doc;
    package_->LoadXml(doc, link->second.part, kXmlOptions);
    const pugi::xml_node root = doc.document_element();
    if (LocalName(root.name()) != "worksheet") builder.Fail("is not a worksheet");

    auto value = [&](pugi::xml_node cell, std::uint64_t row,
                     std::uint64_t column) -> std::optional<std::string> {
        // A cell without a t attribute is a number, the default type.
        const std::string_view type = cell.attribute("t") ? cell.attribute("t").value() : "n";
        if (type == "inlineStr") {
            const pugi::xml_node is = ChildByLocalName(cell, "is");
            // An inline string without its is element yields no cell.
            return is ? std::optional(RichText(is)) : std::nullopt;
        }
        const pugi::xml_node v = ChildByLocalName(cell, "v");
        // A cell without a v element, for example one with only a style, puts nothing.
        if (!v) return std::nullopt;
        const std::string text = TextOf(v);
        if (type == "n") {
            // An empty number is an empty cell; any other text must parse as a number and is
            // rewritten through NumberText.
            if (text.empty()) return std::nullopt;
            const std::optional<double> number = ParseNumber(text);
            if (!number)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a number");
            return NumberText(*number);
        }
        if (type == "s") {
            const std::vector<std::string>& strings = SharedStrings();
            // The value is a zero-based index into the shared strings, so "0" is the first si
            // element.
            const std::optional<std::uint64_t> index = ParseDecimal(text);
            if (!index || *index >= strings.size())
                builder.Fail("has cell " + CellName(row, column) + " naming shared string '" + text +
                             "', which does not exist");
            return strings[*index];
        }
        if (type == "b") {
            if (text != "0" && text != "1")
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a boolean");
            return BoolText(text == "1");
        }
        if (type == "str") return DecodeEscapes(text);
        if (type == "e" || type == "d") return text; // an error value such as "#N/A", a date as written
        // An unknown cell type ends the reading; each known type returns above.
        builder.Fail("has cell " + CellName(row, column) + " of unknown type '" + std::string(type) + "'");
    };

    // Rows and cells without a reference follow the one before them.
    std::uint64_t row = 0;
    const pugi::xml_node data = ChildByLocalName(root, "sheetData");
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || LocalName(r.name()) != "row") continue;
        // A row's own r attribute sets its number; otherwise the row follows the previous one, so
        // a first row without r is row 1.
        if (const pugi::xml_attribute number = r.attribute("r")) {
            const std::optional<std::uint64_t> parsed = ParseDecimal(number.value());
            if (!parsed || *parsed < 1 || *parsed > kMaxRows)
                builder.Fail("has a row numbered '" + std::string(number.value()) + "'");
            row = *parsed;
        } else {
            ++row;
        }
        builder.StartRow(row);
        // Columns restart with each row, so the first cell without a reference is column 1.
        std::uint64_t column = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
            if (const pugi::xml_attribute ref = c.attribute("r")) {
                std::uint64_t refRow = 0;
                if (!ParseCellReference(ref.value(), refRow, column))
                    builder.Fail("has a cell named '" + std::string(ref.value()) + "'");
                // A reference whose row differs from the enclosing row's number is refused rather
                // than placed.
                if (refRow != row)
                    builder.Fail("has cell " + std::string(ref.value()) + " in row " + std::to_string(row));
            } else {
                ++column;
            }
            if (const std::optional<std::string> text = value(c, row, column)) builder.Put(column, 1, *text);
        }
        builder.EndRow();
    }
    // The builder is consumed by Finish, so it cannot be used after this.
    return std::move(builder).Finish();
}

} // namespace zantor::workbook
