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
std::string Prefix(pugi::xml_node root, std::string_view uri) {
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        if (name.substr(0, 6) == "xmlns:" && attribute.value() == uri) return std::string(name.substr(6));
    }
    return {};
}

// A repeat count: 1 when absent, never 0 nor beyond kMaxRepeat.
std::uint64_t RepeatCount(const SheetBuilder& builder, pugi::xml_node node, const std::string& attribute) {
    const pugi::xml_attribute count = node.attribute(attribute.c_str());
    if (!count) return 1;
    const std::optional<std::uint64_t> value = ParseDecimal(count.value());
    if (!value || *value < 1 || *value > kMaxRepeat)
        builder.Fail("has " + attribute + "=\"" + count.value() + "\" in row " +
                     std::to_string(builder.Row()));
    return *value;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

OdsReader::OdsReader(std::unique_ptr<ZipPackage> package) : package_(std::move(package)) {
    // Blank text between spans is part of a cell's text.
    package_->LoadXml(doc_, "content.xml", pugi::parse_default | pugi::parse_ws_pcdata);
    const pugi::xml_node root = doc_.document_element();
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

    const pugi::xml_node spreadsheet =
        root.child(name(office, "body").c_str()).child(name(office, "spreadsheet").c_str());
    if (office.empty() || table.empty() || root.name() != name(office, "document-content") || !spreadsheet)
        Fail(package_->File(), "its content.xml holds no spreadsheet");
    for (pugi::xml_node t = spreadsheet.child(names_.table.c_str()); t;
         t = t.next_sibling(names_.table.c_str()))
        tables_.push_back(t);
}

std::vector<std::string> OdsReader::SheetNames() {
    std::vector<std::string> names;
    for (pugi::xml_node table : tables_)
        names.push_back(table.attribute(names_.tableName.c_str()).value());
    return names;
}

Worksheet OdsReader::ReadSheet(const std::string& name) {
    auto table = std::find_if(tables_.begin(), tables_.end(), [&](pugi::xml_node t) {
        return name == t.attribute(names_.tableName.c_str()).value();
    });
    if (table == tables_.end()) Fail(package_->File(), "it has no sheet '" + name + "'");
    SheetBuilder builder(package_->File(), name);
    const Names& n = names_;

    // A paragraph's text: runs of blanks count as one space and leading ones as none; <text:s>,
    // <text:tab> and <text:line-break> are kept as they stand. Walked without recursion.
    auto appendParagraph = [&](pugi::xml_node paragraph, std::string& out, const std::string& cell) {
        bool afterSpace = true;
        pugi::xml_node node = paragraph.first_child();
        while (node) {
            const std::string_view element = node.name();
            bool descend = false;
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                for (const char* c = node.value(); *c; ++c) {
                    if (!IsSpace(*c)) {
                        out += *c;
                        afterSpace = false;
                    } else if (!afterSpace) {
                        out += ' ';
                        afterSpace = true;
                    }
                }
            } else if (node.type() != pugi::node_element || element == n.note || element == n.annotation) {
                // A footnote or comment is not the cell's text.
            } else if (element == n.s) {
                std::uint64_t count = 1;
                if (const pugi::xml_attribute c = node.attribute(n.c.c_str())) {
                    const std::optional<std::uint64_t> value = ParseDecimal(c.value());
                    if (!value || *value > kMaxTextBytes)
                        builder.Fail("has cell " + cell + " with " + n.c + "=\"" + c.value() + "\"");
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
            if (descend && node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node != paragraph && !node.next_sibling())
                node = node.parent();
            node = node == paragraph ? pugi::xml_node() : node.next_sibling();
        }
    };

    auto value = [&](pugi::xml_node cell, std::uint64_t row,
                     std::uint64_t column) -> std::optional<std::string> {
        const std::string_view type = cell.attribute(n.valueType.c_str()).value();
        if (type == "float" || type == "percentage" || type == "currency") {
            const char* text = cell.attribute(n.value.c_str()).value();
            const std::optional<double> number = ParseNumber(text);
            if (!number)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a number");
            return NumberText(*number);
        }
        if (type == "boolean") {
            const std::string_view text = cell.attribute(n.booleanValue.c_str()).value();
            if (text != "true" && text != "false" && text != "1" && text != "0")
                builder.Fail("has cell " + CellName(row, column) + " holding '" + std::string(text) +
                             "' as a boolean");
            return BoolText(text == "true" || text == "1");
        }
        if (type == "date" || type == "time") {
            const bool date = type == "date";
            const char* text = cell.attribute((date ? n.dateValue : n.timeValue).c_str()).value();
            std::optional<std::string> shown = date ? IsoDateText(text) : IsoDurationText(text);
            if (!shown)
                builder.Fail("has cell " + CellName(row, column) + " holding '" + text + "' as a " +
                             std::string(type));
            return shown;
        }
        // A formula's error is a string cell with an empty value; its text is what the cell shows.
        const bool error = std::string_view(cell.attribute(n.calcValueType.c_str()).value()) == "error";
        if (type == "string" && !error)
            if (const pugi::xml_attribute text = cell.attribute(n.stringValue.c_str())) return text.value();
        // Strings as their paragraphs; a cell without a type and without text is empty.
        std::optional<std::string> text;
        for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
            if (p.type() != pugi::node_element || (p.name() != n.p && p.name() != n.h)) continue;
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
    for (pugi::xml_node node = table->first_child(); node;) {
        const std::string_view element = node.name();
        if ((element == n.headerRows || element == n.rowGroup || element == n.rows) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (element == n.row) {
            builder.StartRow(row);
            const std::uint64_t rowCount = RepeatCount(builder, node, n.rowsRepeated);
            std::uint64_t column = 1;
            for (pugi::xml_node cell = node.first_child(); cell; cell = cell.next_sibling()) {
                if (cell.name() != n.cell && cell.name() != n.coveredCell) continue;
                const std::uint64_t count = RepeatCount(builder, cell, n.columnsRepeated);
                if (const std::optional<std::string> text = value(cell, row, column))
                    builder.Put(column, count, *text);
                column += count;
            }
            builder.EndRow(rowCount);
            row += rowCount;
        }
        while (node != *table && !node.next_sibling())
            node = node.parent();
        node = node == *table ? pugi::xml_node() : node.next_sibling();
    }
    return std::move(builder).Finish();
}

} // namespace zantor::workbook
