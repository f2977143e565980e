#pragma once

#include <string_view>

namespace zantor::xml {

// True when the UTF-8 text is a Name of XML 1.0 (fifth edition): what an element or attribute
// may be called. An empty text is not.
bool IsName(std::string_view text);

// True when the UTF-8 text holds only characters an XML 1.0 document can carry (no control
// characters other than tab, line feed and carriage return, no ill-formed sequences).
bool IsCharacterData(std::string_view text);

} // namespace zantor::xml
