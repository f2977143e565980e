#include "grid/XmlRows.h"

#include "platform/AppError.h"

namespace zantor::grid {

std::optional<ReadStop> ReadRows(pugi::xml_node parent, const Schema& schema,
                                 const std::function<bool(const RowRecord&)>& take) {
    RowRecord record;
    for (pugi::xml_node node : parent.children()) {
        record.values.assign(schema.columns.size(), std::string());
        record.read = 0;
        std::optional<std::string> failure;
        if (node.type() != pugi::node_element) {
            failure = "it is not an element";
        } else {
            for (const Column& column : schema.columns) {
                if (!column.attribute.empty()) {
                    pugi::xml_attribute a = node.attribute(column.attribute.c_str());
                    if (a) {
                        record.values[record.read] = a.value();
                    } else if (column.required) {
                        failure = "the attribute \"" + column.attribute + "\" is missing";
                        break;
                    }
                }
                ++record.read;
            }
        }
        try {
            if (!take(record)) return std::nullopt;
        } catch (const AppError& e) {
            // The row's own values are judged in the order they were read, before what was missing.
            failure = e.what();
        }
        if (failure) return ReadStop{record.position, *failure};
        ++record.position;
    }
    return std::nullopt;
}

pugi::xml_node AppendRow(pugi::xml_node parent, const Schema& schema, std::span<const std::string> values) {
    pugi::xml_node row = parent.append_child("row");
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const std::string& name = schema.columns[c].attribute;
        if (name.empty()) continue;
        row.append_attribute(name.c_str()).set_value(c < values.size() ? values[c].c_str() : "");
    }
    return row;
}

std::string DescribeStop(const ReadStop& stop, const std::string& element) {
    return "Row " + std::to_string(stop.position + 1) + " of " + element + ": " + stop.reason;
}

} // namespace zantor::grid
