#include "cobid/CobIdCheck.h"

#include "text/IntegerText.h"

namespace zantor {

std::optional<std::uint32_t> ParseCobId(std::string_view text, NetworkType type) {
    const std::optional<std::int32_t> value = IntegerText::Parse(text);
    if (!value || *value < 0 || static_cast<std::uint32_t>(*value) > Traits(type).highestId)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::string> CobIdCellError(Direction direction, std::size_t row, const std::string& text,
                                          NetworkType type) {
    // A text that is not an integer is refused like a value out of range.
    if (text.empty() || ParseCobId(text, type)) return std::nullopt;
    // The editor counts the title row and one more, so "N°" 0 is row 2.
    return std::string(TableName(direction)) + ". Error in row " + std::to_string(row + 2) +
           Traits(type).rangeText;
}

} // namespace zantor
