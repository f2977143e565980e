/*
 * Reads an OpenDocument spreadsheet's content.xml as a stream of element events, keeping only the
 * cell at hand. The constructor makes one pass with no builder, which collects every table name
 * and checks that the document holds a spreadsheet. ReadSheet makes a fresh pass over the same
 * part that feeds the named table's rows and cells into a SheetBuilder. ContentEvents keeps a
 * stack of roles, one per open element, so each element's meaning comes from its parent, and
 * anything under an unrecognised element is ignored. A repeated cell or row is put once and
 * advances the column or row by its count.
 */
#include "workbook/OdsReader.h"

#include "workbook/SheetBuilder.h"
#include "workbook/XmlStream.h"

#include <algorithm>

namespace zantor::workbook {

namespace {

constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNamespace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcExtNamespace =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr const char* kContent = "content.xml";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Compares lengths too, so a prefix of b never matches; only ASCII letters are folded.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The attribute names with the prefixes the root element binds to the OpenDocument namespaces; writers
// declare them all there.
struct Names {
    // Each field is a prefixed attribute name such as a table prefix joined to "name", or empty
    // when the root binds no prefix to that namespace.
    std::string tableName, rowsRepeated, columnsRepeated, formula;
    std::string valueType, value, booleanValue, stringValue, dateValue, timeValue, calcValueType, c;
};

// content.xml event by event: the sheet names, and the cells of one sheet into a builder. Only the cell
// at hand is held, so a document of millions of elements costs no more than a small one.
class ContentEvents : public XmlEvents {
public:
    ContentEvents(const std::filesystem::path& file, const std::string* sheet, SheetBuilder* builder)
        : file_(file), sheet_(sheet), builder_(builder) {}

    std::vector<std::string> sheetNames;
    bool sheetFound = false;

    void Start(std::string_view name, const char** attributes) override {
        // The element's role follows from its parent's alone; under Other no branch matches, so a
        // whole ignored subtree stays Other.
        const Role parent = roles_.empty() ? Role::None : roles_.back();
        Role role = Role::Other;
        if (parent == Role::None) {
            StartDocument(name, attributes);
            role = Role::Root;
        } else if (parent == Role::Root && name == "body") {
            role = Role::Body;
        } else if (parent == Role::Body && name == "spreadsheet") {
            spreadsheet_ = true;
            role = Role::Spreadsheet;
        } else if (parent == Role::Spreadsheet && name == "table") {
            const char* tableName = FindAttribute(attributes, names_.tableName.c_str());
            sheetNames.emplace_back(tableName ? tableName : "");
            // Without a builder (the constructor's pass) no table gets the Table role, so rows and
            // cells are never reached and builder_ is never used; with one, only the first table
            // of the name is read.
            if (builder_ && !sheetFound && sheetNames.back() == *sheet_) {
                sheetFound = true;
                role = Role::Table;
            }
        } else if ((parent == Role::Table || parent == Role::Rows) &&
                   (name == "table-header-rows" || name == "table-row-group" || name == "table-rows")) {
            // Rows may sit in header-row and row-group elements, nested.
            role = Role::Rows;
        } else if ((parent == Role::Table || parent == Role::Rows) && name == "table-row") {
            // Rows are numbered by the running row_, so a row repeated 3 times starting at row 5
            // ends with the next row at 8.
            builder_->StartRow(row_);
            rowCount_ = RepeatCount(attributes, names_.rowsRepeated);
            column_ = 1;
            role = Role::Row;
        } else if (parent == Role::Row && (name == "table-cell" || name == "covered-table-cell")) {
            StartCell(attributes);
            role = Role::Cell;
        } else if (parent == Role::Cell && (name == "p" || name == "h")) {
            // A second paragraph joins the first with a line break; text_ stays unset until a
            // paragraph starts, which tells a cell with no paragraph from an empty one.
            if (text_)
                *text_ += '\n';
            else
                text_.emplace();
            // Set so that blanks leading the paragraph are dropped.
            afterSpace_ = true;
            role = Role::Paragraph;
        } else if (parent == Role::Paragraph || parent == Role::Inline) {
            role = StartInParagraph(name, attributes);
        }
        roles_.push_back(role);
    }

    void End() override {
        const Role role = roles_.back();
        roles_.pop_back();
        if (role == Role::Cell) {
            // The value covers cellCount_ columns; an empty cell still moves the column on, so a
            // cell repeated 4 times at column 2 leaves the next at 6.
            if (const std::optional<std::string> text = CellValue())
                builder_->Put(column_, cellCount_, *text);
            column_ += cellCount_;
        } else if (role == Role::Row) {
            builder_->EndRow(rowCount_);
            row_ += rowCount_;
        }
    }

    // A paragraph's text: runs of blanks count as one space and leading ones as none.
    void Text(std::string_view text) override {
        const Role role = roles_.back();
        // Text outside a paragraph, or inside a note or annotation (role Other), is not the
        // cell's.
        if (role != Role::Paragraph && role != Role::Inline) return;
        // Traced: "  a   b " becomes "a b ", the leading blanks dropped and each run kept as one
        // space.
        for (const char c : text) {
            if (!IsSpace(c)) {
                *text_ += c;
                afterSpace_ = false;
            } else if (!afterSpace_) {
                *text_ += ' ';
                afterSpace_ = true;
            }
        }
        // Checked after each chunk, so an oversized cell fails as soon as it passes the limit.
        CheckText();
    }

    void Finish() const {
        // Called after the constructor's pass; only that pass can report a document without a
        // spreadsheet element.
        if (!spreadsheet_) Fail(file_, "its content.xml holds no spreadsheet");
    }

private:
    enum class Role : std::uint8_t {
        None,
        Root,
        Body,
        Spreadsheet,
        Table,
        Rows,
        Row,
        Cell,
        Paragraph,
        Inline,
        Other
    };

    // Prefixes come only from the root element's xmlns attributes; the office and table namespaces
    // are required, while a missing text or calcext prefix leaves its names empty.
    void StartDocument(std::string_view name, const char** attributes) {
        std::string office, table, text, calcext;
        for (const char** a = attributes; a && *a; a += 2) {
            const std::string_view attribute = a[0], uri = a[1];
            if (attribute.substr(0, 6) != "xmlns:") continue;
            const std::string prefix(attribute.substr(6));
            if (uri == kOfficeNamespace) office = prefix;
            if (uri == kTableNamespace) table = prefix;
            if (uri == kTextNamespace) text = prefix;
            if (uri == kCalcExtNamespace) calcext = prefix;
        }
        if (office.empty() || table.empty() || name != "document-content")
            Fail(file_, "its content.xml holds no spreadsheet");
        // An empty prefix gives an empty name, which StartCell treats as an absent attribute.
        auto named = [](const std::string& prefix, const char* local) {
            return prefix.empty() ? std::string() : prefix + ":" + local;
        };
        names_ = {named(table, "name"),
                  named(table, "number-rows-repeated"),
                  named(table, "number-columns-repeated"),
                  named(table, "formula"),
                  named(office, "value-type"),
                  named(office, "value"),
                  named(office, "boolean-value"),
                  named(office, "string-value"),
                  named(office, "date-value"),
                  named(office, "time-value"),
                  named(calcext, "value-type"),
                  named(text, "c")};
    }

    // A repeat count: 1 when absent, never 0 nor beyond kMaxRepeat.
    std::uint64_t RepeatCount(const char** attributes, const std::string& name) const {
        const char* count = FindAttribute(attributes, name);
        if (!count) return 1;
        // Only reached within a row, where builder_ is set; 0, a non-number or a count past
        // kMaxRepeat fails naming the attribute and the row.
        const std::optional<std::uint64_t> value = ParseDecimal(count);
        if (!value || *value < 1 || *value > kMaxRepeat)
            builder_->Fail("has " + name + "=\"" + std::string(count) + "\" in row " + std::to_string(row_));
        return *value;
    }

    // Every field is reset for each cell, so nothing from the previous cell carries over;
    // hasStringValue_ tells an absent string value from an empty one.
    void StartCell(const char** attributes) {
        cellCount_ = RepeatCount(attributes, names_.columnsRepeated);
        auto take = [&](const std::string& name, std::string& into) {
            const char* value = name.empty() ? nullptr : FindAttribute(attributes, name);
            into = value ? value : "";
            return value != nullptr;
        };
        take(names_.valueType, type_);
        take(names_.value, value_);
        take(names_.booleanValue, boolean_);
        hasStringValue_ = take(names_.stringValue, stringValue_);
        take(names_.dateValue, date_);
        take(names_.timeValue, time_);
        take(names_.calcValueType, calcType_);
        take(names_.formula, formula_);
        text_.reset();
    }

    // Returning Role::Other makes the element's whole content ignored; Inline lets its text join
    // the paragraph.
    Role StartInParagraph(std::string_view name, const char** attributes) {
        // A footnote or comment is not the cell's text.
        if (name == "note" || name == "annotation") return Role::Other;
        if (name == "s") {
            std::uint64_t count = 1;
            // The count defaults to 1 and is checked before appending, so a huge count fails
            // instead of growing the text.
            if (const char* c = FindAttribute(attributes, names_.c)) {
                const std::optional<std::uint64_t> value = ParseDecimal(c);
                if (!value || *value > kMaxTextBytes)
                    builder_->Fail("has cell " + CellName(row_, column_) + " with " + names_.c + "=\"" + c +
                                   "\"");
                count = *value;
            }
            if (text_->size() + count > kMaxTextBytes) TooMuchText();
            text_->append(count, ' ');
            // Cleared so a blank right after the explicit spaces still adds one more space.
            afterSpace_ = false;
            return Role::Other;
        }
        if (name == "tab" || name == "line-break") {
            *text_ += name == "tab" ? '\t' : '\n';
            afterSpace_ = false;
            CheckText();
            return Role::Other;
        }
        return Role::Inline; // a span, a link and the like
    }

    void CheckText() const {
        if (text_ && text_->size() > kMaxTextBytes) TooMuchText();
    }
    [[noreturn]] void TooMuchText() const {
        builder_->Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
    }

    // A formula TRUE() or FALSE(): a boolean that a converter stored as the number 1 or 0.
    bool BooleanFormula() const {
        std::string_view formula = formula_;
        // Both the "of:" prefixed and bare forms match, in any case: "of:=true()" counts.
        if (formula.substr(0, 3) == "of:") formula.remove_prefix(3);
        return EqualsIgnoringCase(formula, "=TRUE()") || EqualsIgnoringCase(formula, "=FALSE()");
    }

    std::optional<std::string> CellValue() const {
        // Copied for the failure messages, which name the cell by its row and column.
        const std::uint64_t row = row_, column = column_;
        const std::string_view type = type_;
        // The number's text alone is kept: a percentage 0.5 reads as "0.5", not as a percent.
        if (type == "float" || type == "percentage" || type == "currency") {
            const std::optional<double> number = ParseNumber(value_);
            if (!number)
                builder_->Fail("has cell " + CellName(row, column) + " holding '" + value_ + "' as a number");
            // Shown as TRUE or FALSE by the program that wrote it, as in the workbook it came from.
            if (BooleanFormula() && (*number == 0 || *number == 1)) return BoolText(*number == 1);
            return NumberText(*number);
        }
        if (type == "boolean") {
            // Only these four spellings are accepted; "1" reads as True.
            if (boolean_ != "true" && boolean_ != "false" && boolean_ != "1" && boolean_ != "0")
                builder_->Fail("has cell " + CellName(row, column) + " holding '" + boolean_ +
                               "' as a boolean");
            return BoolText(boolean_ == "true" || boolean_ == "1");
        }
        if (type == "date" || type == "time") {
            const bool date = type == "date";
            const std::string& text = date ? date_ : time_;
            std::optional<std::string> shown = date ? IsoDateText(text) : IsoDurationText(text);
            if (!shown)
                builder_->Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a " +
                               std::string(type));
            return shown;
        }
        // A formula's error is a string cell with an empty value; its text is what the cell shows.
        const bool error = calcType_ == "error";
        if (type == "string" && !error && hasStringValue_) return stringValue_;
        // Strings as their paragraphs; a cell without a type and without text is empty.
        if (!text_ && !type.empty()) return std::string();
        return text_;
    }

    const std::filesystem::path& file_;
    const std::string* sheet_;
    SheetBuilder* builder_;
    Names names_;
    std::vector<Role> roles_;
    bool spreadsheet_ = false;

    // The next row and column to fill and the repeat counts of the open row and cell; all start at
    // 1.
    std::uint64_t row_ = 1, rowCount_ = 1, column_ = 1, cellCount_ = 1;
    std::string type_, value_, boolean_, stringValue_, date_, time_, calcType_, formula_;
    bool hasStringValue_ = false;
    // The open cell's paragraph text, unset until its first paragraph starts.
    std::optional<std::string> text_;
    bool afterSpace_ = true;
};

} // namespace

OdsReader::OdsReader(std::unique_ptr<ZipPackage> package) : package_(std::move(package)) {
    // No sheet and no builder: this pass only gathers names and checks the document.
    ContentEvents events(package_->File(), nullptr, nullptr);
    StreamXml(*package_, kContent, events);
    events.Finish();
    sheetNames_ = std::move(events.sheetNames);
}

std::vector<std::string> OdsReader::SheetNames() {
    // A copy of the names in document order, duplicates included.
    return sheetNames_;
}

Worksheet OdsReader::ReadSheet(const std::string& name) {
    if (std::find(sheetNames_.begin(), sheetNames_.end(), name) == sheetNames_.end())
        Fail(package_->File(), "it has no sheet '" + name + "'");
    SheetBuilder builder(package_->File(), name);
    // Each call streams the whole content.xml again, filling only the table of this name.
    ContentEvents events(package_->File(), &name, &builder);
    StreamXml(*package_, kContent, events);
    return std::move(builder).Finish();
}

} // namespace zantor::workbook
