#pragma once

#include "cobid/CobIdFile.h"
#include "workspace/NetworkType.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantor {

// The identifier a COB-ID text gives on the network: the text as IntegerText, from 0 to the network's
// highest identifier. Nothing for any other text, the empty one included.
std::optional<std::uint32_t> ParseCobId(std::string_view text, NetworkType type);

// The COB-ID editor's check of one identifier cell, shared by the editor and the project check so
// both say the same: nothing for an empty text or a value within the network's range, otherwise
// the editor's message, which counts the row numbered n ("N°") as row n + 2.
std::optional<std::string> CobIdCellError(Direction direction, std::size_t row, const std::string& text,
                                          NetworkType type);

} // namespace zantor
