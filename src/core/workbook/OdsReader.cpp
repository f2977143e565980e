#include "workbook/OdsReader.h"

#include "workbook/SheetBuilder.h"

#include <algorithm>

namespace zantor::workbook {

namespace {

constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNamespace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcExtNamespace =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// The prefix the root element binds to a namespace; writers declare them all there.
std::string Prefix(xml::Node root, std::string_view uri) {
    for (xml::Attribute attribute = root.FirstAttribute(); attribute; attribute = attribute.Next()) {
        const std::string_view name = attribute.name();
        if (name.substr(0, 6) == "xmlns:" && attribute.value() == uri) return std::string(name.substr(6));
    }
    return {};
}

// A repeat count: 1 when absent, never 0 nor beyond kMaxRepeat.
std::uint64_t RepeatCount(const SheetBuilder& builder, xml::Node node, const std::string& attribute) {
    const xml::Attribute count = node.FindAttribute(attribute);
    if (!count) return 1;
    const std::optional<std::uint64_t> value = ParseDecimal(count.value());
    if (!value || *value < 1 || *value > kMaxRepeat)
        builder.Fail("has " + attribute + "=\"" + std::string(count.value()) + "\" in row " +
                     std::to_string(builder.Row()));
    return *value;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

OdsReader::OdsReader(std::unique_ptr<ZipPackage> package) : package_(std::move(package)) {
    // Blank text between spans is part of a cell's text.
    doc_ = package_->LoadXml("content.xml", {.keepBlankText = true});
    const xml::Node root = doc_.Root();
    const std::string office = Prefix(root, kOfficeNamespace);
    const std::string table = Prefix(root, kTableNamespace);
    const std::string text = Prefix(root, kTextNamespace);
    const std::string calcext = Prefix(root, kCalcExtNamespace);
    auto name = [](const std::string& prefix, const char* local) {
        return prefix.empty() ? std::string() : prefix + ":" + local;
    };
    names_ = {name(table, "table"),
              name(table, "name"),
              name(table, "table-row"),
              name(table, "number-rows-repeated"),
              name(table, "table-cell"),
              name(table, "covered-table-cell"),
              name(table, "number-columns-repeated"),
              name(table, "table-header-rows"),
              name(table, "table-row-group"),
              name(table, "table-rows"),
              name(office, "value-type"),
              name(office, "value"),
              name(office, "boolean-value"),
              name(office, "string-value"),
              name(office, "date-value"),
              name(office, "time-value"),
              name(calcext, "value-type"),
              name(office, "annotation"),
              name(text, "p"),
              name(text, "h"),
              name(text, "s"),
              name(text, "c"),
              name(text, "tab"),
              name(text, "line-break"),
              name(text, "note")};

    const xml::Node spreadsheet = root.Child(name(office, "body")).Child(name(office, "spreadsheet"));
    if (office.empty() || table.empty() || root.name() != name(office, "document-content") || !spreadsheet)
        Fail(package_->File(), "its content.xml holds no spreadsheet");
    for (xml::Node t = spreadsheet.Child(names_.table); t; t = t.NextSibling(names_.table))
        tables_.push_back(t);
}

std::vector<std::string> OdsReader::SheetNames() {
    std::vector<std::string> names;
    for (xml::Node table : tables_)
        names.emplace_back(table.FindAttribute(names_.tableName).value());
    return names;
}

Worksheet OdsReader::ReadSheet(const std::string& name) {
    auto table = std::find_if(tables_.begin(), tables_.end(),
                              [&](xml::Node t) { return name == t.FindAttribute(names_.tableName).value(); });
    if (table == tables_.end()) Fail(package_->File(), "it has no sheet '" + name + "'");
    SheetBuilder builder(package_->File(), name);
    const Names& n = names_;

    // A paragraph's text: runs of blanks count as one space and leading ones as none; <text:s>,
    // <text:tab> and <text:line-break> are kept as they stand. Walked without recursion.
    auto appendParagraph = [&](xml::Node paragraph, std::string& out, const std::string& cell) {
        bool afterSpace = true;
        xml::Node node = paragraph.FirstChild();
        while (node) {
            const std::string_view element = node.name();
            bool descend = false;
            if (node.kind() == xml::NodeKind::Text) {
                for (const char c : node.value()) {
                    if (!IsSpace(c)) {
                        out += c;
                        afterSpace = false;
                    } else if (!afterSpace) {
                        out += ' ';
                        afterSpace = true;
                    }
                }
            } else if (!node.IsElement() || element == n.note || element == n.annotation) {
                // A footnote or comment is not the cell's text.
            } else if (element == n.s) {
                std::uint64_t count = 1;
                if (const xml::Attribute c = node.FindAttribute(n.c)) {
                    const std::optional<std::uint64_t> value = ParseDecimal(c.value());
                    if (!value || *value > kMaxTextBytes)
                        builder.Fail("has cell " + cell + " with " + n.c + "=\"" + std::string(c.value()) +
                                     "\"");
                    count = *value;
                }
                if (out.size() + count > kMaxTextBytes)
                    builder.Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
                out.append(count, ' ');
                afterSpace = false;
            } else if (element == n.tab || element == n.lineBreak) {
                out += element == n.tab ? '\t' : '\n';
                afterSpace = false;
            } else {
                descend = true; // a span, a link and the like
            }
            if (out.size() > kMaxTextBytes)
                builder.Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
            if (descend && node.FirstChild()) {
                node = node.FirstChild();
                continue;
            }
            while (node != paragraph && !node.NextSibling())
                node = node.Parent();
            node = node == paragraph ? xml::Node() : node.NextSibling();
        }
    };

    auto value = [&](xml::Node cell, std::uint64_t row, std::uint64_t column) -> std::optional<std::string> {
        const std::string_view type = cell.FindAttribute(n.valueType).value();
        if (type == "float" || type == "percentage" || type == "currency") {
            const std::string_view text = cell.FindAttribute(n.value).value();
            const std::optional<double> number = ParseNumber(text);
            if (!number)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + std::string(text) +
                             "' as a number");
            return NumberText(*number);
        }
        if (type == "boolean") {
            const std::string_view text = cell.FindAttribute(n.booleanValue).value();
            if (text != "true" && text != "false" && text != "1" && text != "0")
                builder.Fail("has cell " + CellName(row, column) + " holding '" + std::string(text) +
                             "' as a boolean");
            return BoolText(text == "true" || text == "1");
        }
        if (type == "date" || type == "time") {
            const bool date = type == "date";
            const std::string_view text = cell.FindAttribute(date ? n.dateValue : n.timeValue).value();
            std::optional<std::string> shown = date ? IsoDateText(text) : IsoDurationText(text);
            if (!shown)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + std::string(text) +
                             "' as a " + std::string(type));
            return shown;
        }
        // A formula's error is a string cell with an empty value; its text is what the cell shows.
        const bool error = cell.FindAttribute(n.calcValueType).value() == "error";
        if (type == "string" && !error)
            if (const xml::Attribute text = cell.FindAttribute(n.stringValue))
                return std::string(text.value());
        // Strings as their paragraphs; a cell without a type and without text is empty.
        std::optional<std::string> text;
        for (xml::Node p = cell.FirstChild(); p; p = p.NextSibling()) {
            if (!p.IsElement() || (p.name() != n.p && p.name() != n.h)) continue;
            if (text)
                *text += '\n';
            else
                text.emplace();
            appendParagraph(p, *text, CellName(row, column));
        }
        if (!text && !type.empty()) text.emplace();
        return text;
    };

    // Rows may sit in header-row and row-group elements, nested; walked without recursion.
    std::uint64_t row = 1;
    for (xml::Node node = table->FirstChild(); node;) {
        const std::string_view element = node.name();
        if ((element == n.headerRows || element == n.rowGroup || element == n.rows) && node.FirstChild()) {
            node = node.FirstChild();
            continue;
        }
        if (element == n.row) {
            builder.StartRow(row);
            const std::uint64_t rowCount = RepeatCount(builder, node, n.rowsRepeated);
            std::uint64_t column = 1;
            for (xml::Node cell = node.FirstChild(); cell; cell = cell.NextSibling()) {
                if (cell.name() != n.cell && cell.name() != n.coveredCell) continue;
                const std::uint64_t count = RepeatCount(builder, cell, n.columnsRepeated);
                if (const std::optional<std::string> text = value(cell, row, column))
                    builder.Put(column, count, *text);
                column += count;
            }
            builder.EndRow(rowCount);
            row += rowCount;
        }
        while (node != *table && !node.NextSibling())
            node = node.Parent();
        node = node == *table ? xml::Node() : node.NextSibling();
    }
    return std::move(builder).Finish();
}

} // namespace zantor::workbook
