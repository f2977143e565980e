/*
 * Opens an Office Open XML workbook from its zip package and reads its sheets through
 * SheetBuilder. The constructor follows the package relationships to the main workbook part, then
 * reads that part's relationships, its sheet list and its 1904 date flag. Shared strings and
 * cell-format shapes are loaded when a cell first needs them, then kept. ReadSheet streams the
 * sheet part through SheetEvents, which tracks element nesting and hands each cell's type, style
 * and raw value to a lambda that turns it into text by type.
 */
#include "workbook/XlsxReader.h"

#include "workbook/SheetBuilder.h"
#include "workbook/XmlStream.h"

#include <algorithm>
#include <functional>

namespace zantor::workbook {

namespace {

// Relationship types are matched by their last segment, whatever namespace URI comes before it.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A relationship target as a part name: relative to the source part's folder, or absolute ("/xl/...").
std::optional<std::string> ResolvePart(std::string_view sourcePart, std::string_view target) {
    std::string path;
    // A leading slash makes the target absolute: "/xl/styles.xml" becomes "xl/styles.xml" whatever
    // the source.
    if (!target.empty() && target.front() == '/') {
        path = target.substr(1);
    } else {
        // Otherwise the target joins the source part's folder. A source with no slash, such as ""
        // for the package itself, adds nothing, so "xl/workbook.xml" stays as it is.
        const std::size_t slash = sourcePart.rfind('/');
        path = std::string(slash == std::string_view::npos ? std::string_view()
                                                           : sourcePart.substr(0, slash + 1));
        path += target;
    }
    // Empty and "." segments drop out, and ".." removes the one before it: from "xl/workbook.xml",
    // "worksheets/../styles.xml" gives "xl/styles.xml".
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // A ".." with nothing left to remove would leave the package, so the target is
            // refused; ReadRelationships turns that into a failure.
            if (segments.empty()) return std::nullopt;
            segments.pop_back();
        } else {
            segments.push_back(segment);
        }
    }
    // A target that reduces to nothing, such as "xl/..", names no part either.
    if (segments.empty()) return std::nullopt;
    std::string part;
    for (std::string_view segment : segments)
        part += (part.empty() ? "" : "/") + std::string(segment);
    return part;
}

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels", the package's in "_rels/.rels".
std::string RelationshipsPart(std::string_view part) {
    // A part with no folder, such as the package's own "" source, gives "_rels/.rels".
    const std::size_t slash = part.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

// One to three UTF-8 bytes; callers pass at most 0xFFFF, from four hex digits. For example, 0xE9
// gives 0xC3 0xA9.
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
        // An escape is exactly seven characters: underscore, "x", four hex digits, underscore.
        // "_x00E9_" becomes "é".
        if (text[i] == '_' && text.size() - i >= 7 && text[i + 1] == 'x' && text[i + 6] == '_') {
            int code = 0;
            // A non-hex digit sets code to -1, which ends the loop and leaves the text unchanged.
            for (std::size_t k = 2; k < 6 && code >= 0; ++k) {
                const int digit = HexDigit(text[i + k]);
                code = digit < 0 ? -1 : code * 16 + digit;
            }
            if (code >= 0) {
                // A lone surrogate half is no character.
                AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : static_cast<unsigned>(code));
                i += 7;
                continue;
            }
        }
        // Anything that is not a complete escape, such as "_x00G9_" or a trailing "_x00", is
        // copied one character at a time.
        out += text[i++];
    }
    return out;
}

// "C5" as column 3, row 5: one to three letters, then the row's digits.
bool ParseCellReference(std::string_view ref, std::uint64_t& row, std::uint64_t& column) {
    // Letters count in base 26 with A as 1: "C" is 3, "AA" is 27 and "XFD" is 16384.
    std::size_t letters = 0;
    column = 0;
    // The loop stops at four letters, and a fourth letter makes the reference fail below, so
    // column never grows past three letters' worth.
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
    // The rest must be a decimal row from 1 to kMaxRows, so "C0", "C" and "5" are all refused.
    const std::optional<std::uint64_t> number = ParseDecimal(ref.substr(letters));
    if (letters == 0 || letters > 3 || column > kMaxColumns || !number || *number < 1 || *number > kMaxRows)
        return false;
    row = *number;
    return true;
}

} // namespace

// The first officeDocument relationship in id order is taken as the main part. A package without
// one fails.
XlsxReader::XlsxReader(std::unique_ptr<ZipPackage> package) : package_(std::move(package)) {
    for (const auto& [id, link] : ReadRelationships(""))
        if (EndsWith(link.type, "/officeDocument")) {
            workbookPart_ = link.part;
            break;
        }
    if (workbookPart_.empty()) Fail(package_->File(), "it names no main document");

    const xml::Document doc = package_->LoadXml(workbookPart_);
    const xml::Node root = doc.Root();
    // The root is compared by local name, so a prefixed "x:workbook" passes while a package whose
    // main part is some other document is refused.
    if (LocalName(root.name()) != "workbook")
        Fail(package_->File(), "it is not a spreadsheet (its main part is " + workbookPart_ + ")");
    // These relationships resolve the sheets' ids and locate the shared strings and styles parts.
    workbookLinks_ = ReadRelationships(workbookPart_);

    const std::string_view date1904 =
        AttributeByLocalName(ChildByLocalName(root, "workbookPr"), "date1904").value();
    // Only "1" or "true" selects the 1904 date system; any other value keeps the 1900 system.
    date1904_ = date1904 == "1" || date1904 == "true";

    const xml::Node list = ChildByLocalName(root, "sheets");
    // Sheets keep document order, which SheetNames returns; children other than sheet are skipped.
    for (xml::Node sheet = list.FirstChild(); sheet; sheet = sheet.NextSibling()) {
        if (!sheet.IsElement() || LocalName(sheet.name()) != "sheet") continue;
        const xml::Attribute name = sheet.FindAttribute("name");
        if (!name) Fail(package_->File(), "a sheet of " + workbookPart_ + " has no name");
        // The id is found by local name, so any prefix works. A missing id stays empty and fails
        // only when that sheet is read.
        sheets_.push_back(
            {std::string(name.value()), std::string(AttributeByLocalName(sheet, "id").value())});
    }
}

std::map<std::string, XlsxReader::Relationship>
XlsxReader::ReadRelationships(const std::string& sourcePart) const {
    std::map<std::string, Relationship> links;
    const std::string relsPart = RelationshipsPart(sourcePart);
    // A part without a relationships part simply has no links here.
    if (!package_->Has(relsPart)) return links;
    const xml::Document doc = package_->LoadXml(relsPart);
    for (xml::Node link = doc.Root().FirstChild(); link; link = link.NextSibling()) {
        if (!link.IsElement() || LocalName(link.name()) != "Relationship") continue;
        // External targets are not parts of the package, so they are skipped rather than resolved.
        if (link.FindAttribute("TargetMode").value() == "External") continue;
        const std::string_view target = link.FindAttribute("Target").value();
        const std::optional<std::string> part = ResolvePart(sourcePart, target);
        // One target that escapes the package root fails the whole workbook instead of being
        // skipped.
        if (!part)
            Fail(package_->File(), "a relationship in " + relsPart + " points outside the package (" +
                                       std::string(target) + ")");
        // emplace keeps the first of two links with the same Id.
        links.emplace(std::string(link.FindAttribute("Id").value()),
                      Relationship{std::string(link.FindAttribute("Type").value()), *part});
    }
    return links;
}

namespace {

// Shared strings, each <si> with its <t> or the <t> of each of its runs <r>; phonetic hints are left out.
class SharedStringEvents : public XmlEvents {
public:
    // file_ is a reference kept only for failure messages, so the path must outlive the events.
    SharedStringEvents(SharedStringTable& strings, const std::filesystem::path& file)
        : strings_(strings), file_(file) {}

    // Each open element pushes one role, so End and Text know what they close or fill. Elements
    // that match no rule, such as phonetic rPh, become Other, and so does everything inside them,
    // which leaves their text out.
    void Start(std::string_view name, const char**) override {
        const Role parent = roles_.empty() ? Role::None : roles_.back();
        Role role = Role::Other;
        if (parent == Role::None)
            role = Role::Root;
        else if (parent == Role::Root && name == "si")
            role = Role::Item;
        else if (parent == Role::Item && name == "t")
            role = Role::Text;
        else if (parent == Role::Item && name == "r")
            role = Role::Run;
        else if (parent == Role::Run && name == "t" && !runHasText_)
            role = Role::Text;
        // Each item starts empty, and text from a direct t and from runs adds up in document
        // order.
        if (role == Role::Item) text_.clear();
        if (role == Role::Run) runHasText_ = false;
        if (role == Role::Text && parent == Role::Run) runHasText_ = true;
        roles_.push_back(role);
    }
    void End() override {
        // Each si yields one entry, even an empty one, so indexes match the si order that cells
        // refer to.
        if (roles_.back() == Role::Item) {
            // Escapes are decoded over the whole item, so one split across two Text pieces is
            // still found.
            strings_.text += DecodeEscapes(text_);
            if (strings_.text.size() > kMaxTextBytes)
                Fail(file_, "its shared strings hold more than " + std::to_string(kMaxTextBytes >> 20) +
                                " MiB of text");
            // Only end offsets are stored. With ends [3, 3, 8], item 1 is empty and item 2 spans
            // bytes 3 to 8.
            strings_.ends.push_back(static_cast<std::uint32_t>(strings_.text.size()));
        }
        roles_.pop_back();
    }
    void Text(std::string_view text) override {
        if (roles_.back() == Role::Text) text_ += text;
    }

private:
    enum class Role : std::uint8_t { None, Root, Item, Run, Text, Other };
    SharedStringTable& strings_;
    const std::filesystem::path& file_;
    std::vector<Role> roles_;
    std::string text_;
    bool runHasText_ = false;
};

} // namespace

// The optional is set before streaming, so a workbook with no sharedStrings relationship gets an
// empty table; any "s" cell then fails as naming a missing string.
const SharedStringTable& XlsxReader::SharedStrings() {
    if (sharedStrings_) return *sharedStrings_;
    sharedStrings_.emplace();
    // Only the first sharedStrings relationship in id order is read.
    for (const auto& [id, link] : workbookLinks_) {
        if (!EndsWith(link.type, "/sharedStrings")) continue;
        SharedStringEvents events(*sharedStrings_, package_->File());
        StreamXml(*package_, link.part, events);
        break;
    }
    return *sharedStrings_;
}

// Entry i is the shape of the i-th xf of cellXfs, which a cell's s attribute indexes.
const std::vector<NumberShape>& XlsxReader::StyleShapes() {
    if (styleShapes_) return *styleShapes_;
    styleShapes_.emplace();
    for (const auto& [id, link] : workbookLinks_) {
        if (!EndsWith(link.type, "/styles")) continue;
        const xml::Document doc = package_->LoadXml(link.part);
        const xml::Node root = doc.Root();
        std::map<std::uint64_t, NumberShape> codes;
        // Custom formats are gathered by id first; one without a parsable numFmtId is skipped.
        for (xml::Node format = ChildByLocalName(root, "numFmts").FirstChild(); format;
             format = format.NextSibling())
            if (const std::optional<std::uint64_t> id =
                    ParseDecimal(format.FindAttribute("numFmtId").value()))
                codes[*id] = ShapeOfFormatCode(format.FindAttribute("formatCode").value());
        for (xml::Node xf = ChildByLocalName(root, "cellXfs").FirstChild(); xf; xf = xf.NextSibling()) {
            if (!xf.IsElement() || LocalName(xf.name()) != "xf") continue;
            const std::uint64_t format = ParseDecimal(xf.FindAttribute("numFmtId").value()).value_or(0);
            const auto code = codes.find(format);
            // A custom format overrides a built-in one of the same id. Ids above 0xFFFF with no
            // custom code become plain numbers; numFmtId 14 without a numFmt entry goes to
            // ShapeOfBuiltInFormat(14).
            styleShapes_->push_back(code != codes.end() ? code->second
                                    : format <= 0xFFFF
                                        ? ShapeOfBuiltInFormat(static_cast<std::uint32_t>(format))
                                        : NumberShape::Number);
        }
        break;
    }
    // Without a styles relationship the list stays empty, and every number cell falls back to
    // Number.
    return *styleShapes_;
}

std::vector<std::string> XlsxReader::SheetNames() {
    std::vector<std::string> names;
    for (const Sheet& sheet : sheets_)
        names.push_back(sheet.name);
    return names;
}

namespace {

// One worksheet part, cell by cell into the builder: <sheetData>'s rows, their cells, each cell's
// first <v> or inline string <is>.
class SheetEvents : public XmlEvents {
public:
    using CellValue = std::function<std::optional<std::string>(const char* type, const char* style,
                                                               const std::string* v, const std::string* is,
                                                               std::uint64_t row, std::uint64_t column)>;
    // value is called once per cell, at the cell's end, with nullptr for each attribute or element
    // the cell lacks.
    SheetEvents(SheetBuilder& builder, CellValue value) : builder_(builder), value_(std::move(value)) {}

    // As in SharedStringEvents, one role per open element; anything not matched here is Other and
    // ignored with all it contains.
    void Start(std::string_view name, const char** attributes) override {
        const Role parent = roles_.empty() ? Role::None : roles_.back();
        Role role = Role::Other;
        if (parent == Role::None) {
            if (name != "worksheet") builder_.Fail("is not a worksheet");
            role = Role::Root;
        } else if (parent == Role::Root && name == "sheetData" && !seenData_) {
            seenData_ = true;
            role = Role::Data;
        } else if (parent == Role::Data && name == "row") {
            StartRow(FindAttribute(attributes, "r"));
            role = Role::Row;
        } else if (parent == Role::Row && name == "c") {
            StartCell(attributes);
            role = Role::Cell;
        } else if (parent == Role::Cell && name == "v" && !hasV_) {
            hasV_ = true;
            role = Role::V;
        } else if (parent == Role::Cell && name == "is" && !hasIs_) {
            hasIs_ = true;
            role = Role::Is;
        } else if (parent == Role::Is && name == "t") {
            role = Role::Text;
        } else if (parent == Role::Is && name == "r") {
            runHasText_ = false;
            role = Role::Run;
        } else if (parent == Role::Run && name == "t" && !runHasText_) {
            runHasText_ = true;
            role = Role::Text;
        }
        roles_.push_back(role);
    }

    void End() override {
        const Role role = roles_.back();
        // The role is popped first, so the stack stays balanced whatever the closing element was.
        roles_.pop_back();
        if (role == Role::Cell) {
            // Cells for which the lambda returns nothing, such as an empty number, are not put.
            if (const std::optional<std::string> text =
                    value_(hasType_ ? type_.c_str() : nullptr, hasStyle_ ? style_.c_str() : nullptr,
                           hasV_ ? &v_ : nullptr, hasIs_ ? &is_ : nullptr, row_, column_))
                builder_.Put(column_, 1, *text);
        } else if (role == Role::Row) {
            builder_.EndRow();
        }
    }

    void Text(std::string_view text) override {
        const Role role = roles_.back();
        // v text can arrive in several pieces, so it is appended.
        if (role == Role::V) {
            v_ += text;
        } else if (role == Role::Text) {
            // The size is checked before appending, so is_ never exceeds kMaxTextBytes.
            if (is_.size() + text.size() > kMaxTextBytes)
                builder_.Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
            is_ += text;
        }
    }

private:
    enum class Role : std::uint8_t { None, Root, Data, Row, Cell, V, Is, Run, Text, Other };

    // Rows and cells without a reference follow the one before them.
    void StartRow(const char* number) {
        // Since row_ starts at 0, a first row without r is row 1.
        if (number) {
            const std::optional<std::uint64_t> parsed = ParseDecimal(number);
            if (!parsed || *parsed < 1 || *parsed > kMaxRows)
                builder_.Fail("has a row numbered '" + std::string(number) + "'");
            row_ = *parsed;
        } else {
            ++row_;
        }
        builder_.StartRow(row_);
        // Columns restart each row, so an unreferenced first cell is column 1.
        column_ = 0;
    }

    void StartCell(const char** attributes) {
        if (const char* ref = FindAttribute(attributes, "r")) {
            std::uint64_t refRow = 0;
            // column_ is set straight from the reference, so after "C5" the next cell without r is
            // column 4.
            if (!ParseCellReference(ref, refRow, column_))
                builder_.Fail("has a cell named '" + std::string(ref) + "'");
            // A cell's row must match its row element, so "B6" inside row 5 fails.
            if (refRow != row_)
                builder_.Fail("has cell " + std::string(ref) + " in row " + std::to_string(row_));
        } else {
            ++column_;
        }
        const char* type = FindAttribute(attributes, "t");
        const char* style = FindAttribute(attributes, "s");
        // Presence is kept apart from the text, so the lambda can tell a missing t (a number) or s
        // (format 0) from an empty one.
        hasType_ = type != nullptr;
        type_ = type ? type : "";
        hasStyle_ = style != nullptr;
        style_ = style ? style : "";
        // Per-cell state is reset when a cell starts, not when it ends.
        hasV_ = hasIs_ = false;
        v_.clear();
        is_.clear();
    }

    SheetBuilder& builder_;
    CellValue value_;
    std::vector<Role> roles_;
    bool seenData_ = false;
    std::uint64_t row_ = 0;
    std::uint64_t column_ = 0;
    bool hasType_ = false, hasStyle_ = false, hasV_ = false, hasIs_ = false, runHasText_ = false;
    std::string type_, style_, v_, is_;
};

} // namespace

Worksheet XlsxReader::ReadSheet(const std::string& name) {
    // Sheets are found by exact, case-sensitive name.
    auto sheet = std::find_if(sheets_.begin(), sheets_.end(), [&](const Sheet& s) { return s.name == name; });
    if (sheet == sheets_.end()) Fail(package_->File(), "it has no sheet '" + name + "'");
    SheetBuilder builder(package_->File(), name);
    // The sheet's relationship id must name a workbook relationship; its type is not checked.
    const auto link = workbookLinks_.find(sheet->relationshipId);
    if (link == workbookLinks_.end()) builder.Fail("has no part");

    auto value = [&](const char* typeName, const char* style, const std::string* v, const std::string* is,
                     std::uint64_t row, std::uint64_t column) -> std::optional<std::string> {
        const std::string_view type = typeName ? typeName : "n";
        // Only inlineStr reads is; every other type needs v, and a cell with neither gives no
        // text.
        if (type == "inlineStr") return is ? std::optional(DecodeEscapes(*is)) : std::nullopt;
        if (!v) return std::nullopt;
        const std::string& text = *v;
        if (type == "n") {
            // An empty v is an empty cell, not a zero.
            if (text.empty()) return std::nullopt;
            const std::optional<double> number = ParseNumber(text);
            if (!number)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a number");
            const std::vector<NumberShape>& shapes = StyleShapes();
            // A missing s means format 0. An unparsable s or one past the list falls back to
            // Number, so s="5" with three formats reads as a plain number.
            const std::optional<std::uint64_t> xf =
                style ? ParseDecimal(style) : std::optional<std::uint64_t>(0);
            const NumberShape shape = xf && *xf < shapes.size() ? shapes[*xf] : NumberShape::Number;
            return SerialText(*number, shape, date1904_);
        }
        if (type == "s") {
            // Shared strings are read at the first "s" cell and kept for later sheets.
            const SharedStringTable& strings = SharedStrings();
            const std::optional<std::uint64_t> index = ParseDecimal(text);
            if (!index || *index >= strings.size())
                builder.Fail("has cell " + CellName(row, column) + " naming shared string '" + text +
                             "', which does not exist");
            return std::string(strings[*index]);
        }
        if (type == "b") {
            // Only "0" and "1" are booleans; "true" fails.
            if (text != "0" && text != "1")
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a boolean");
            return BoolText(text == "1");
        }
        // str holds a formula's text result, escaped like other cell text.
        if (type == "str") return DecodeEscapes(text);
        if (type == "e") return text; // an error value such as "#N/A"
        if (type == "d") {
            std::optional<std::string> date = IsoDateText(text);
            if (!date)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a date");
            return date;
        }
        builder.Fail("has cell " + CellName(row, column) + " of unknown type '" + std::string(type) + "'");
    };

    // The lambda captures builder and this by reference, so the events must not outlive this call.
    SheetEvents events(builder, value);
    // The sheet is streamed, never held as a tree.
    StreamXml(*package_, link->second.part, events);
    return std::move(builder).Finish();
}

} // namespace zantor::workbook
