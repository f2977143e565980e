#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zantor {

// A stretch of text with one character format.
struct RtfRun {
    std::string text; // UTF-8; '\n' is a line break inside the paragraph
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0; // font size; 0 when the document leaves it to the reader

    bool operator==(const RtfRun&) const = default;
};

struct RtfParagraph {
    std::vector<RtfRun> runs;

    bool operator==(const RtfParagraph&) const = default;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;
};

// True when the bytes begin as rich text does: "{\rtf", after an optional UTF-8 byte-order mark.
bool IsRtf(std::string_view bytes);

// Reads the text of a rich-text document with its paragraphs, bold, italic, underline and font
// size. Escaped and 8-bit bytes are decoded in the current font's code page where the font table
// gives it one (\cpgN, or a \fcharsetN such as 238 or 204), else in the document's (\ansicpg);
// \uN characters replace their fallback text (\ucN), and destinations that are not text (font,
// colour and style tables, document information, pictures, headers and footers, "\*" groups) are
// skipped.
// Never fails: malformed input gives what could be read, and deep nesting costs memory, not stack.
RtfDocument ReadRtf(std::string_view bytes);

// The document as simple HTML: one paragraph element per paragraph, b/i/u elements and a font size
// per run, every text escaped.
std::string RtfToHtml(const RtfDocument& document);

} // namespace zantor
