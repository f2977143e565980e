#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zantor::xml {

// True when the UTF-8 text is a Name of XML 1.0 (fifth edition): what an element or attribute
// may be called. An empty text is not.
bool IsName(std::string_view text);

// True when the UTF-8 text holds only characters an XML 1.0 document can carry (no control
// characters other than tab, line feed and carriage return, no ill-formed sequences).
bool IsCharacterData(std::string_view text);

// The first character of the UTF-8 text that XML 1.0 cannot carry: its byte offset and its name,
// "the character U+0001", or "the byte 0xFF (not UTF-8)" where the text is not UTF-8. nullopt when every
// character is carried.
struct Uncarried {
    std::size_t offset = 0;
    std::string name;
};
std::optional<Uncarried> FindUncarried(std::string_view text);

} // namespace zantor::xml
