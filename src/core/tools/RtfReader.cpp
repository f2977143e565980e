#include "tools/RtfReader.h"

#include "text/TextEncoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>

namespace zantor {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Longer words are cut here; a parameter beyond this many digits is clamped.
constexpr std::size_t kMaxWordLength = 32;
constexpr std::size_t kMaxParameterDigits = 10;
// Rich text's own default when a document sets no size is 12 pt; \fs without a value goes back to it.
constexpr int kDefaultHalfPoints = 24;

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;

    bool operator==(const CharFormat&) const = default;
};

struct GroupState {
    CharFormat format;
    int font = -1;          // \fN; -1 until a group sets one, meaning the document's default font
    int unicodeSkip = 1;    // \ucN: fallback characters after each \uN
    bool skip = false;      // inside a destination whose text is not shown
    bool fontTable = false; // inside the font table, whose words declare fonts
};

// What the font table says of one font's bytes.
struct FontEntry {
    int charset = -1; // \fcharsetN
    int codePage = 0; // \cpgN
};

// The Windows code page of a font character set; 0 where the set says nothing of its own (ANSI,
// default, symbol, or unknown), so the document's code page applies.
int CharsetCodePage(int charset) {
    switch (charset) {
    case 77:
        return 10000; // Mac Roman
    case 128:
        return 932; // Shift JIS
    case 129:
        return 949; // Hangul
    case 130:
        return 1361; // Johab
    case 134:
        return 936; // GB 2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 254:
        return 437; // PC 437
    default:
        return 0;
    }
}

// Pages whose characters may take two bytes, the second of them possibly plain ASCII.
bool IsDoubleByte(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// Destinations whose content is not document text.
constexpr std::string_view kSkippedDestinations[] = {
    "annotation",        "atnauthor", "atnid",      "author",     "bkmkend",   "bkmkstart", "buptim",
    "colortbl",          "comment",   "company",    "creatim",    "datastore", "docvar",    "falt",
    "filetbl",           "fldinst",   "footer",     "footerf",    "footerl",   "footerr",   "footnote",
    "generator",         "header",    "headerf",    "headerl",    "headerr",   "info",      "latentstyles",
    "listoverridetable", "listtable", "nonshppict", "object",     "objdata",   "pgdsctbl",  "pict",
    "printim",           "revtbl",    "rsidtbl",    "stylesheet", "template",  "themedata", "xmlnstbl",
};

constexpr std::string_view kUnderlineWords[] = {
    "ul",    "uld",      "uldash",    "uldashd",    "uldashdd",  "uldb",       "ulhwave", "ulldash", "ulth",
    "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave",
};

struct NamedCharacter {
    std::string_view word;
    char32_t codePoint;
};

constexpr NamedCharacter kNamedCharacters[] = {
    {"bullet", 0x2022},    {"emdash", 0x2014},    {"emspace", 0x2003}, {"endash", 0x2013},
    {"enspace", 0x2002},   {"ldblquote", 0x201C}, {"lquote", 0x2018},  {"qmspace", 0x2005},
    {"rdblquote", 0x201D}, {"rquote", 0x2019},
};

template <std::size_t N> bool Contains(const std::string_view (&words)[N], std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    RtfDocument Read() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                EndOfText();
                stack_.push_back(state_);
            } else if (c == '}') {
                ++pos_;
                EndOfText();
                if (stack_.empty()) continue; // a stray closing brace
                state_ = stack_.back();
                stack_.pop_back();
                if (stack_.empty()) break; // the document's group is closed: nothing after it counts
            } else if (c == '\\') {
                ++pos_;
                ControlSequence();
            } else {
                ++pos_;
                if (c == '\r' || c == '\n' || c == '\0') continue; // line breaks of the file are not text
                Literal(c);
            }
        }
        EndParagraph(false);
        return std::move(document_);
    }

private:
    // One character of text: a literal byte, an escaped byte or a control symbol standing for one.
    // Returns false when it is swallowed as fallback text of a \uN or lies in a skipped destination.
    bool TakesCharacter() {
        if (state_.skip || state_.fontTable) return false;
        if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            return false;
        }
        return true;
    }

    void Literal(char c) {
        if (!TakesCharacter()) return;
        const bool text = c == '\t' || static_cast<unsigned char>(c) >= 0x20;
        // The second byte of a double-byte character may be written as a plain letter after an
        // escaped first byte.
        if (static_cast<unsigned char>(c) >= 0x80 ||
            (text && !pendingBytes_.empty() && IsDoubleByte(BytesCodePage()))) {
            pendingBytes_ += c;
            return;
        }
        if (text) Append(std::string(1, c));
    }

    void ControlSequence() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (IsLetter(c)) {
            ControlWord();
            return;
        }
        ++pos_;
        if (c == '\'') {
            EscapedByte();
            return;
        }
        if (c == '*') {
            // An ignorable destination: none of them holds text this reader shows.
            state_.skip = true;
            return;
        }
        if (!TakesCharacter()) return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Append(std::string(1, c));
            break;
        case '~':
            AppendCodePoint(0x00A0);
            break;
        case '_':
            AppendCodePoint(0x2011);
            break;
        case '\r':
        case '\n':
            EndParagraph(true);
            break;
        default: // "\-" optional hyphen, "\|", "\:" and unknown symbols show nothing
            break;
        }
    }

    void EscapedByte() {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size()) {
            const int h = HexValue(in_[pos_]);
            if (h < 0) break;
            value = value * 16 + h;
            ++digits;
            ++pos_;
        }
        if (!TakesCharacter() || digits != 2) return;
        pendingBytes_ += static_cast<char>(value);
    }

    void ControlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        const std::string_view word = in_.substr(start, std::min(pos_ - start, kMaxWordLength));

        bool hasParameter = false;
        bool negative = false;
        std::int64_t parameter = 0;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        std::size_t digits = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            if (digits++ < kMaxParameterDigits) parameter = parameter * 10 + (in_[pos_] - '0');
            hasParameter = true;
            ++pos_;
        }
        parameter = std::min<std::int64_t>(parameter, INT32_MAX);
        if (negative) parameter = -parameter;
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_; // the delimiting space belongs to the word

        Word(word, hasParameter, static_cast<std::int32_t>(parameter));
    }

    void Word(std::string_view word, bool hasParameter, std::int32_t parameter) {
        if (word == "bin") {
            // Raw bytes follow; they are skipped wherever they stand.
            const std::size_t length = hasParameter && parameter > 0 ? std::size_t(parameter) : 0;
            pos_ += std::min(length, in_.size() - pos_);
            TakesCharacter();
            return;
        }
        if (state_.skip) return;
        if (Contains(kSkippedDestinations, word)) {
            state_.skip = true;
            return;
        }
        if (word == "fonttbl") {
            state_.fontTable = true;
            return;
        }
        if (state_.fontTable) {
            FontTableWord(word, hasParameter, parameter);
            return;
        }
        if (fallbackToSkip_ > 0) {
            --fallbackToSkip_;
            return;
        }
        const bool on = !hasParameter || parameter != 0;
        if (word == "par" || word == "sect" || word == "page" || word == "row") {
            EndParagraph(true);
        } else if (word == "line") {
            Append("\n");
        } else if (word == "tab" || word == "cell") {
            Append("\t");
        } else if (word == "plain") {
            SetFormat(CharFormat{});
            state_.font = -1;
        } else if (word == "f") {
            FlushBytes();
            state_.font = hasParameter ? parameter : -1;
        } else if (word == "deff") {
            FlushBytes();
            if (hasParameter) defaultFont_ = parameter;
        } else if (word == "b") {
            ChangeFormat([&](CharFormat& f) { f.bold = on; });
        } else if (word == "i") {
            ChangeFormat([&](CharFormat& f) { f.italic = on; });
        } else if (Contains(kUnderlineWords, word)) {
            ChangeFormat([&](CharFormat& f) { f.underline = on; });
        } else if (word == "ulnone") {
            ChangeFormat([&](CharFormat& f) { f.underline = false; });
        } else if (word == "fs") {
            const int size = hasParameter && parameter > 0 ? std::min(parameter, 3276) : kDefaultHalfPoints;
            ChangeFormat([&](CharFormat& f) { f.halfPoints = size; });
        } else if (word == "u") {
            UnicodeCharacter(parameter);
        } else if (word == "uc") {
            state_.unicodeSkip = hasParameter ? std::max(parameter, 0) : 1;
        } else if (word == "ansicpg") {
            FlushBytes();
            if (hasParameter) codePage_ = parameter;
        } else if (word == "ansi") {
            FlushBytes();
            codePage_ = 1252;
        } else {
            for (const NamedCharacter& named : kNamedCharacters)
                if (word == named.word) AppendCodePoint(named.codePoint);
        }
    }

    // In the font table \fN starts a font's entry and the words after it describe that font.
    void FontTableWord(std::string_view word, bool hasParameter, std::int32_t parameter) {
        if (!hasParameter) return;
        if (word == "f") {
            declaredFont_ = parameter;
        } else if (word == "fcharset") {
            fonts_[declaredFont_].charset = parameter;
        } else if (word == "cpg") {
            fonts_[declaredFont_].codePage = parameter;
        }
    }

    // Escaped and 8-bit bytes are in the current font's code page where its entry gives one
    // (\cpg, or a character set of its own), else in the document's (\ansicpg).
    int BytesCodePage() const {
        const auto entry = fonts_.find(state_.font >= 0 ? state_.font : defaultFont_);
        if (entry != fonts_.end()) {
            if (entry->second.codePage > 0) return entry->second.codePage;
            if (const int page = CharsetCodePage(entry->second.charset); page != 0) return page;
        }
        return codePage_;
    }

    void UnicodeCharacter(std::int32_t parameter) {
        // Values above 32767 are written as negative 16-bit numbers.
        const char32_t unit = parameter < 0 ? char32_t(parameter + 65536) : char32_t(parameter);
        if (unit >= 0xD800 && unit < 0xDC00) {
            FlushBytes();
            FlushSurrogate();
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate_ != 0) {
            const char32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
            highSurrogate_ = 0;
            AppendCodePoint(cp);
        } else if (unit != 0) {
            AppendCodePoint(unit);
        }
        fallbackToSkip_ = state_.unicodeSkip;
    }

    template <typename Change> void ChangeFormat(Change change) {
        CharFormat f = state_.format;
        change(f);
        SetFormat(f);
    }

    void SetFormat(const CharFormat& f) {
        FlushBytes();
        FlushSurrogate();
        state_.format = f;
    }

    void AppendCodePoint(char32_t cp) {
        std::string utf8;
        text::AppendUtf8(utf8, cp);
        Append(utf8);
    }

    void Append(const std::string& utf8) {
        FlushBytes();
        FlushSurrogate();
        AppendDecoded(utf8);
    }

    void AppendDecoded(const std::string& utf8) {
        if (utf8.empty()) return;
        const CharFormat& f = state_.format;
        std::vector<RtfRun>& runs = paragraph_.runs;
        if (runs.empty() || CharFormat{runs.back().bold, runs.back().italic, runs.back().underline,
                                       runs.back().halfPoints} != f)
            runs.push_back(RtfRun{"", f.bold, f.italic, f.underline, f.halfPoints});
        runs.back().text += utf8;
    }

    // Bytes of the code page are gathered so a multi-byte character (UTF-8 pages) stays whole.
    void FlushBytes() {
        if (pendingBytes_.empty()) return;
        std::string bytes;
        bytes.swap(pendingBytes_);
        AppendDecoded(text::DecodeCodePage(bytes, BytesCodePage()));
    }

    // A high surrogate not followed by its low half stands for nothing readable.
    void FlushSurrogate() {
        if (highSurrogate_ == 0) return;
        highSurrogate_ = 0;
        std::string utf8;
        text::AppendUtf8(utf8, text::kReplacementCharacter);
        AppendDecoded(utf8);
    }

    // A brace ends any text in progress: fallback text never runs past its group.
    void EndOfText() {
        FlushBytes();
        FlushSurrogate();
        fallbackToSkip_ = 0;
    }

    void EndParagraph(bool explicitEnd) {
        FlushBytes();
        FlushSurrogate();
        if (!explicitEnd && paragraph_.runs.empty()) return;
        document_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = {};
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    GroupState state_;
    int codePage_ = 1252;
    int defaultFont_ = -1; // \deffN
    int declaredFont_ = -1;
    std::unordered_map<int, FontEntry> fonts_;
    std::string pendingBytes_;
    int fallbackToSkip_ = 0;
    char32_t highSurrogate_ = 0;
    RtfParagraph paragraph_;
    RtfDocument document_;
};

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "<br/>";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

bool IsRtf(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    return bytes.substr(0, 5) == "{\\rtf";
}

RtfDocument ReadRtf(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    return Reader(bytes).Read();
}

std::string RtfToHtml(const RtfDocument& document) {
    std::string out = "<html><body>";
    // No line breaks between the elements: the view would take them for a trailing space.
    for (const RtfParagraph& paragraph : document.paragraphs) {
        // Spaces and tabs of the text are kept as they were typed.
        out += "<p style=\"margin:0; white-space:pre-wrap\">";
        for (const RtfRun& run : paragraph.runs) {
            if (run.halfPoints != 0) {
                out += "<span style=\"font-size:" + std::to_string(run.halfPoints / 2);
                if (run.halfPoints % 2 != 0) out += ".5";
                out += "pt\">";
            }
            if (run.bold) out += "<b>";
            if (run.italic) out += "<i>";
            if (run.underline) out += "<u>";
            AppendEscaped(out, run.text);
            if (run.underline) out += "</u>";
            if (run.italic) out += "</i>";
            if (run.bold) out += "</b>";
            if (run.halfPoints != 0) out += "</span>";
        }
        // An empty paragraph is a blank line one line high, which an empty element would not give.
        if (paragraph.runs.empty()) out += "&#160;";
        out += "</p>";
    }
    out += "</body></html>";
    return out;
}

} // namespace zantor
