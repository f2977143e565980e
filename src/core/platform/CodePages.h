#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zantor::platform {

// The system's converter for a character set it knows by name ("windows-1252", "ISO-8859-2",
// "CP1251"). Bytes not in the set become U+FFFD, one per byte. Nothing when the system does not know
// the name.
std::optional<std::u32string> DecodeWithSystem(std::string_view bytes, std::string_view charset);

// Each byte of the character set taken alone: its character, or noCharacter where the byte stands for
// none. Nothing when the name is unknown or some character of the set takes more than one byte.
std::optional<std::array<char32_t, 256>> SystemSingleByteTable(std::string_view charset,
                                                               char32_t noCharacter);

} // namespace zantor::platform
