#pragma once

#include <array>
#include <optional>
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

// The text with each control character (a NUL, a line break, ...) written as \xNN, for quoting a value in a
// message: a NUL would end the message there, a line break would start a line of its own.
std::string ShownInMessage(std::string_view text);

// Windows code pages as rich text and old text files use them. 1252 maps through the Windows-1252
// table, 28591 is Latin-1, 65001 is UTF-8 with ill-formed sequences replaced; the other pages (1250
// to 1258, 874, the double-byte pages 932 to 950, 10000, 20866, 28592 to 28605, ...) go through the
// system's converter, bytes not in the page becoming U+FFFD. A page the system does not know maps
// through the Windows-1252 table.
std::string DecodeCodePage(std::string_view bytes, int codePage);

// The bytes in a character set the system's converter knows by that name ("windows-1252",
// "ISO-8859-2", "CP1251"), as UTF-8; bytes that are not in the set become U+FFFD. Nothing when the
// name is not one the converter knows.
std::optional<std::string> DecodeCharset(std::string_view bytes, std::string_view charset);

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// For a character set of one byte per character: the character of each byte, kNoCharacter where
// the byte stands for none. Nothing when the name is unknown or the set takes more than one byte
// for some character (UTF-8, Shift_JIS, UTF-7, ...).
std::optional<std::array<char32_t, 256>> SingleByteCharset(std::string_view charset);

} // namespace zantor::text
