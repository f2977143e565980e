#pragma once

#include <string>
#include <string_view>

namespace zantor::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends the code point as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the code point at pos and moves pos past it. An ill-formed sequence gives U+FFFD and
// moves past its first byte only, so decoding always advances.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

bool IsValidUtf8(std::string_view text);

// Windows code pages as rich text and old text files use them. 1252 (and any page this program
// does not know) maps through the Windows-1252 table, 28591 is Latin-1, 65001 is UTF-8 with
// ill-formed sequences replaced.
std::string DecodeCodePage(std::string_view bytes, int codePage);

} // namespace zantor::text
