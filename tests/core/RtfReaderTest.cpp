/*
 * Tests the RTF reader. ReadRtf turns RTF text into paragraphs of runs carrying bold, italic,
 * underline and a size in half points. IsRtf recognises rich text by its first bytes, and
 * RtfToHtml writes a document as HTML. Describe flattens a document into one string, so each case
 * is a single comparison. The cases cover formats, control words, code pages from \ansicpg, a
 * font's charset or \cpg, Unicode escapes, skipped destinations, malformed input and deep nesting.
 */
#include "tools/RtfReader.h"

#include <gtest/gtest.h>

#include <string>

namespace zantor {
namespace {

// Paragraphs joined by "|"; a formatted run as "[flags:text]" with b, i, u and the size.
std::string Describe(const RtfDocument& doc) {
    std::string out;
    for (std::size_t p = 0; p < doc.paragraphs.size(); ++p) {
        if (p != 0) out += "|";
        for (const RtfRun& run : doc.paragraphs[p].runs) {
            std::string flags;
            if (run.bold) flags += "b";
            if (run.italic) flags += "i";
            if (run.underline) flags += "u";
            // A size of 0 means none was given and is left out; a bold italic run at \fs28 shows
            // as [bi28:x].
            if (run.halfPoints != 0) flags += std::to_string(run.halfPoints);
            out += flags.empty() ? run.text : "[" + flags + ":" + run.text + "]";
        }
    }
    return out;
}

std::string Read(const std::string& rtf) {
    return Describe(ReadRtf(rtf));
}

// what labels the case in failure traces, and expected is the Describe form of what ReadRtf must
// return for rtf.
struct Case {
    const char* what;
    std::string rtf;
    std::string expected;
};

// SCOPED_TRACE names the failing case, and EXPECT_EQ lets the remaining cases run after one fails.
void RunCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.rtf), c.expected);
    }
}

TEST(RtfReader, ParagraphsAndCharacterFormats) {
    RunCases({
        {"plain text", R"({\rtf1\ansi Hello world})", "Hello world"},
        {"paragraphs, the last one closed by \\par", R"({\rtf1 one\par two\par})", "one|two"},
        {"an empty paragraph is kept as a blank line", R"({\rtf1 one\par\par two})", "one||two"},
        {"\\sect, \\page and \\row end paragraphs too", R"({\rtf1 a\sect b\page c\row d})", "a|b|c|d"},
        {"bold on and off", R"({\rtf1 a \b bold\b0  c})", "a [b:bold] c"},
        {"a group scopes its format", R"({\rtf1 {\i it} back {\ul under}})", "[i:it] back [u:under]"},
        {"formats combine", R"({\rtf1\b\i\ul all})", "[biu:all]"},
        {"\\plain resets every format", R"({\rtf1\b\i\fs28 x\plain y})", "[bi28:x]y"},
        {"underline variants and \\ulnone", R"({\rtf1\uldb a\ulnone b\ulw c\ul0 d})", "[u:a]b[u:c]d"},
        {"underline colour is no underline", R"({\rtf1\ulc2 a})", "a"},
        {"font size in half points", R"({\rtf1\fs32 Title\par\fs20 body})", "[32:Title]|[20:body]"},
        {"\\pard keeps the character format", R"({\rtf1\b a\par\pard b})", "[b:a]|[b:b]"},
        {"line break and tab inside a paragraph", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
        {"a literal tab is a tab", "{\\rtf1 a\tb}", "a\tb"},
        {"line ends of the file are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", "a|b"},
    });
}

// In the first case only one space after \b ends the word, so the second space is text. Unknown
// words of any length are dropped with their parameters. An oversized \fs parameter is limited,
// giving a size of 3276.
TEST(RtfReader, ControlWordsAndSymbols) {
    RunCases({
        {"the space after a word belongs to it", R"({\rtf1\b  two spaces})", "[b: two spaces]"},
        {"a word ends at a non-letter", R"({\rtf1\b1x})", "[b:x]"},
        {"negative parameter", R"({\rtf1\li-360 x})", "x"},
        {"unknown words are ignored", R"({\rtf1\foo\barbaz12 text\qux})", "text"},
        {"a very long word is read whole", "{\\rtf1\\" + std::string(200, 'a') + " x}", "x"},
        {"a huge parameter is clamped", R"({\rtf1\fs99999999999999999999 x})", "[3276:x]"},
        {"escaped braces and backslash", R"({\rtf1 \{a\}\\})", "{a}\\"},
        {"non-breaking space and hyphen, optional hyphen", R"({\rtf1 a\~b\_c\-d})",
         "a\xC2\xA0"
         "b\xE2\x80\x91"
         "cd"},
        {"named characters", R"({\rtf1\lquote x\rquote \ldblquote y\rdblquote \emdash\endash\bullet})",
         "\xE2\x80\x98x\xE2\x80\x99\xE2\x80\x9Cy\xE2\x80\x9D\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2"},
    });
}

// \'hh escapes and raw bytes above 0x7F are read in the document's code page, 1252 when none is
// given, and come out as UTF-8. A short or non-hex escape shows nothing, but the characters after
// it stay text: a\'4 b\'zz gives a bzz.
TEST(RtfReader, CharacterEscapesInTheCodePage) {
    RunCases({
        {"\\'hh in Windows-1252 by default", R"({\rtf1 caf\'e9 \'80 \'93q\'94})",
         "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"\\ansicpg1252 given", R"({\rtf1\ansi\ansicpg1252 \'e0})", "\xC3\xA0"},
        {"upper-case hex digits", R"({\rtf1 \'C4})", "\xC3\x84"},
        {"a UTF-8 code page joins the bytes of one character", R"({\rtf1\ansicpg65001 \'e2\'82\'ac})",
         "\xE2\x82\xAC"},
        {"a raw 8-bit byte is in the code page too", "{\\rtf1 \xE9t\xE9}", "\xC3\xA9t\xC3\xA9"},
        {"a short escape shows nothing", R"({\rtf1 a\'4 b\'zz})", "a bzz"},
        {"an escape at the very end", "{\\rtf1 a\\'", "a"},
        {"a backslash at the very end", "{\\rtf1 a\\", "a"},
    });
}

// Every \ansicpg but 1252, 28591 and 65001 was read as 1252: "Zażółć" came out as "Za¿ó³æ".
TEST(RtfReader, EscapesInEveryWindowsCodePage) {
    // A byte the page leaves undefined becomes the replacement character, and an unknown page
    // number falls back to 1252. The last case shows an escape inside a group using the page set
    // outside it.
    RunCases({
        {"1250 Central European", R"({\rtf1\ansi\ansicpg1250 Za\'bf\'f3\'b3\'e6 g\'ea\'9cl\'b9})",
         "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105"},
        {"1251 Cyrillic", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})",
         "\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"1253 Greek", R"({\rtf1\ansi\ansicpg1253 \'ca\'e1\'eb\'e7\'ec\'dd\'f1\'e1})",
         "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1"},
        {"1254 Turkish", R"({\rtf1\ansi\ansicpg1254 \'dd\'f0\'fe})", "\u0130\u011F\u015F"},
        {"1255 Hebrew", R"({\rtf1\ansi\ansicpg1255 \'f9\'ec\'e5\'ed})", "\u05E9\u05DC\u05D5\u05DD"},
        {"1256 Arabic", R"({\rtf1\ansi\ansicpg1256 \'d3\'e1\'c7\'e3})", "\u0633\u0644\u0627\u0645"},
        {"1257 Baltic", R"({\rtf1\ansi\ansicpg1257 \'c0\'feuolas})", "\u0104\u017Euolas"},
        {"1258 Vietnamese, a letter held back for an accent comes out",
         R"({\rtf1\ansi\ansicpg1258 \'f0\'f5n})", "\u0111\u01A1n"},
        {"874 Thai", R"({\rtf1\ansi\ansicpg874 \'ca\'c7\'d1\'ca\'b4\'d5})",
         "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
        {"932 Japanese, a second byte written as a letter", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83e!})",
         "\u3042\u30C6!"},
        {"936 Chinese", R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})", "\u4E2D\u6587"},
        {"a raw 8-bit byte is in the page too", "{\\rtf1\\ansi\\ansicpg1251 \xCF\xF0}", "\u041F\u0440"},
        {"a byte the page does not hold", R"({\rtf1\ansi\ansicpg1253 a\'aab})", "a\uFFFDb"},
        {"a code page the system does not know reads as 1252", R"({\rtf1\ansi\ansicpg4242 caf\'e9})",
         "caf\u00E9"},
        {"the code page holds until the end of the escapes", R"({\rtf1\ansi\ansicpg1251 \'cf{\'cf}\'cf})",
         "\u041F\u041F\u041F"},
    });
}

// Escapes follow the current font's character set where the font table gives one.
TEST(RtfReader, EscapesInTheCurrentFontsCharset) {
    // Fonts 0 and 3 carry charset 0, fonts 1 and 2 other charsets, and font 3 also a \cpg. Font 4
    // has no charset, so the cases can tell which setting picks an escape's page.
    const std::string fonts =
        R"({\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fswiss\fcharset204 Arial CYR;})"
        R"({\f2\fnil\fcharset238 Arial CE;}{\f3\fnil\fcharset0\cpg1253 Greek;}{\f4 Plain;}})";
    RunCases({
        {"a run in a Cyrillic font in a 1252 document",
         R"({\rtf1\ansi\ansicpg1252\deff0)" + fonts + R"(caf\'e9 {\f1 \'cf\'f0\'e8} \'e9})",
         "caf\u00E9 \u041F\u0440\u0438 \u00E9"},
        {"\\f switches within a group, \\plain goes back to the default font",
         R"({\rtf1\ansi\ansicpg1252\deff0)" + fonts + R"(\f2 \'b3\f1 \'cf\plain \'e9})",
         "\u0142\u041F\u00E9"},
        {"the default font's charset applies before any \\f",
         R"({\rtf1\ansi\ansicpg1252\deff2)" + fonts + R"(\'b3\'e6})", "\u0142\u0107"},
        {"charset 0 (ANSI) and a font without one keep the document's page",
         R"({\rtf1\ansi\ansicpg1250\deff0)" + fonts + R"(\'b3{\f4 \'b3}})", "\u0142\u0142"},
        {"\\cpg of a font wins over its charset", R"({\rtf1\ansi\ansicpg1252)" + fonts + R"(\f3 \'e1})",
         "\u03B1"},
        {"the font table's own escapes are not text",
         R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 \'d2\'e0\'e9\'ec\'f1;}}\f0 \'cf})", "\u041F"},
        {"a font table without groups",
         R"({\rtf1\ansi{\fonttbl\f0\fcharset238 A;\f1\fcharset204 B;}\f1 \'cf})", "\u041F"},
    });
}

TEST(RtfReader, UnicodeCharactersAndTheirFallback) {
    RunCases({
        {"\\u with one fallback character", R"({\rtf1 \u8364?x})",
         "\xE2\x82\xAC"
         "x"},
        {"negative value above 32767", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
        {"\\uc2 skips two fallback characters", R"({\rtf1\uc2 \u233ab c})", "\xC3\xA9 c"},
        {"an escaped byte is one fallback character", R"({\rtf1 \u233\'e9z})", "\xC3\xA9z"},
        {"\\uc0 skips nothing", R"({\rtf1\uc0 \u233 e})",
         "\xC3\xA9"
         "e"},
        {"\\uc is scoped by its group", R"({\rtf1 {\uc2 \u233xx}\u233yz})", "\xC3\xA9\xC3\xA9z"},
        {"a group end stops the skipping", R"({\rtf1\uc3 {\u233}abc})",
         "\xC3\xA9"
         "abc"},
        {"a surrogate pair is one character", R"({\rtf1 \u-10179?\u-8704?})", "\xF0\x9F\x98\x80"},
        {"a lone high surrogate is replaced", R"({\rtf1 \u-10179?x})", "\xEF\xBF\xBDx"},
        {"a huge \\uc stops at the group end", R"({\rtf1 {\uc999999999 \u233 abc}d})",
         "\xC3\xA9"
         "d"},
    });
}

// \binN takes the N bytes after its delimiting space as data. In \pict\bin4 }}}} the four braces
// are data, the next brace closes the picture, and b is text again. A count past the end simply
// ends the input.
TEST(RtfReader, SkippedDestinations) {
    RunCases({
        {"font, colour and style tables",
         R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}Text})",
         "Text"},
        {"document information", R"({\rtf1{\info{\title T}{\author A}}Body})", "Body"},
        {"a picture with binary data", "{\\rtf1 a{\\pict\\bin4 }}}}}b}", "ab"},
        {"\\bin outside a picture skips its bytes", "{\\rtf1 a\\bin3 x}yb}", "ab"},
        {"\\bin longer than the rest of the file", "{\\rtf1 a\\bin999 xyz", "a"},
        {"an ignorable destination", R"({\rtf1 a{\*\generator Writer;}{\*\unknown x}b})", "ab"},
        {"headers, footers and footnotes", R"({\rtf1{\header H}{\footer F}a{\footnote N}b})", "ab"},
        {"field instruction skipped, its result shown",
         R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {"formats inside a skipped group do not leak", R"({\rtf1{\fonttbl\b}x})", "x"},
    });
}

// The NUL case gives its string an explicit length of 11, because a string built from the literal
// alone would stop at the NUL.
TEST(RtfReader, MalformedInputNeverFails) {
    RunCases({
        {"text after the document's group is ignored", R"({\rtf1 a}b)", "a"},
        {"a stray closing brace before the document", "}}{\\rtf1 a}", "a"},
        {"missing closing braces", R"({\rtf1 a{\b b)", "a[b:b]"},
        {"empty input", "", ""},
        {"only an opening brace", "{", ""},
        {"NUL bytes are not text", std::string("{\\rtf1 a\0b}", 11), "ab"},
    });
}

// Both inputs open 100000 groups before any close, and the second never closes them. The bold set
// at the deepest level must end with its groups.
TEST(RtfReader, HundredThousandNestedGroupsNeedNoStack) {
    const std::size_t depth = 100000;
    std::string rtf = "{\\rtf1 ";
    rtf += std::string(depth, '{') + "\\b deep" + std::string(depth, '}') + " after}";
    EXPECT_EQ(Read(rtf), "[b:deep] after");

    std::string unclosed = "{\\rtf1 " + std::string(depth, '{') + "x";
    EXPECT_EQ(Read(unclosed), "x");
}

// The header must start the input, after at most a UTF-8 byte-order mark; {\rtf alone is enough,
// but {\rt or a leading space is not.
TEST(RtfReader, RecognisesRichTextByItsHeader) {
    struct {
        std::string bytes;
        bool rtf;
    } const cases[] = {
        {"{\\rtf1\\ansi x}", true},
        {"\xEF\xBB\xBF{\\rtf1 x}", true},
        {"{\\rtf", true},
        {"plain text", false},
        {" {\\rtf1 x}", false},
        {"{\\rt", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRtf(c.bytes), c.rtf) << c.bytes;
}

// Runs are given as text, bold, italic, underline and half points. Special characters are escaped,
// and the empty paragraph is written as &#160;. Size 29 becomes font-size 14.5pt, half of 29. A
// newline inside a run becomes <br/>, and italic encloses underline.
TEST(RtfReader, HtmlKeepsParagraphsFormatsAndEscapesText) {
    RtfDocument doc;
    doc.paragraphs.push_back({{{"a<b>&\"c\"", false, false, false, 0}}});
    doc.paragraphs.push_back({});
    doc.paragraphs.push_back({{{"Title", true, false, false, 29}, {"x\ny", false, true, true, 0}}});
    const std::string html = RtfToHtml(doc);
    const std::string p = "<p style=\"margin:0; white-space:pre-wrap\">";
    EXPECT_EQ(html, "<html><body>" + p + "a&lt;b&gt;&amp;&quot;c&quot;</p>" + p + "&#160;</p>" + p +
                        "<span style=\"font-size:14.5pt\"><b>Title</b></span><i><u>x<br/>y</u></i></p>"
                        "</body></html>");
}

} // namespace
} // namespace zantor
