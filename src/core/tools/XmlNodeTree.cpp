#include "tools/XmlNodeTree.h"

#include "platform/AppError.h"
#include "text/TextEncoding.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace zantor {

namespace {

// Expat takes its input length as an int, so a file is fed to it in pieces.
constexpr std::size_t kPiece = std::size_t(1) << 20;

std::string Trimmed(std::string_view text) {
    const std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// Builds the tree from expat's events. Expat checks that the document is well-formed and reads its
// declared encoding; nothing here recurses, however deep the document. A handler never throws
// through expat: it keeps the failure, stops the parser, and Read throws it afterwards.
class TreeBuilder {
public:
    explicit TreeBuilder(const std::string& sourceName) : sourceName_(sourceName) {
        tree_.nodes.push_back(XmlNode{});
    }

    XmlNodeTree Read(std::string_view text) {
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                                  &XML_ParserFree);
        if (!parser) throw std::bad_alloc();
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetXmlDeclHandler(parser_, &OnDeclaration);
        XML_SetElementHandler(parser_, &OnStart, &OnEnd);
        XML_SetCharacterDataHandler(parser_, &OnText);
        XML_SetProcessingInstructionHandler(parser_, &OnInstruction);
        XML_SetStartDoctypeDeclHandler(parser_, &OnDoctype);
        XML_SetUnknownEncodingHandler(parser_, &OnUnknownEncoding, this);
        // No external entity handler is set: expat then reads nothing but this text.

        std::size_t offset = 0;
        bool last = false;
        do {
            const std::size_t piece = std::min(kPiece, text.size() - offset);
            last = offset + piece == text.size();
            if (XML_Parse(parser_, text.data() + offset, static_cast<int>(piece), last) != XML_STATUS_OK)
                Fail();
            offset += piece;
        } while (!last);
        return std::move(tree_);
    }

private:
    struct OpenElement {
        std::size_t index;
        std::string text; // its own character data so far
    };

    [[noreturn]] void Fail() {
        if (failure_) std::rethrow_exception(failure_);
        const XML_Error code = XML_GetErrorCode(parser_);
        if (code == XML_ERROR_UNKNOWN_ENCODING && !encoding_.empty())
            throw AppError("The file \"" + sourceName_ + "\" is written in the character encoding \"" +
                           encoding_ + "\", which this program cannot read");
        throw AppError("The file \"" + sourceName_ + "\" is not well-formed XML (line " +
                       std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                       std::to_string(XML_GetCurrentColumnNumber(parser_) + 1) +
                       "): " + XML_ErrorString(code));
    }

    template <typename Body> static void Guarded(void* data, Body body) {
        auto& self = *static_cast<TreeBuilder*>(data);
        if (self.failure_) return;
        try {
            body(self);
        } catch (...) {
            self.failure_ = std::current_exception();
            XML_StopParser(self.parser_, XML_FALSE);
        }
    }

    std::size_t Add(XmlNodeKind kind, std::string name, std::string value, std::size_t parent) {
        const std::size_t index = tree_.nodes.size();
        tree_.nodes.push_back(XmlNode{kind, std::move(name), std::move(value), parent, {}});
        tree_.nodes[parent].children.push_back(index);
        return index;
    }

    std::size_t OpenIndex() const { return open_.empty() ? 0 : open_.back().index; }

    static void XMLCALL OnDeclaration(void* data, const XML_Char* version, const XML_Char* encoding,
                                      int standalone) {
        Guarded(data, [&](TreeBuilder& self) {
            const std::size_t index = self.Add(XmlNodeKind::Declaration, "xml", "", 0);
            if (version) self.Add(XmlNodeKind::Attribute, "version", version, index);
            if (encoding) self.Add(XmlNodeKind::Attribute, "encoding", encoding, index);
            if (standalone >= 0)
                self.Add(XmlNodeKind::Attribute, "standalone", standalone ? "yes" : "no", index);
        });
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        Guarded(data, [&](TreeBuilder& self) {
            const std::size_t index = self.Add(XmlNodeKind::Element, name, "", self.OpenIndex());
            for (const XML_Char** a = attributes; *a; a += 2)
                self.Add(XmlNodeKind::Attribute, a[0], a[1], index);
            self.open_.push_back({index, {}});
        });
    }

    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        Guarded(data, [](TreeBuilder& self) {
            self.tree_.nodes[self.open_.back().index].value = Trimmed(self.open_.back().text);
            self.open_.pop_back();
        });
    }

    // Text and CDATA sections, references resolved, in pieces; expat gives none outside the root.
    static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
        Guarded(data, [&](TreeBuilder& self) {
            if (!self.open_.empty()) self.open_.back().text.append(text, std::size_t(length));
        });
    }

    static void XMLCALL OnInstruction(void* data, const XML_Char* target, const XML_Char* instruction) {
        Guarded(data, [&](TreeBuilder& self) {
            self.Add(XmlNodeKind::ProcessingInstruction, target, instruction, self.OpenIndex());
        });
    }

    // A document type declaration could bring in entities and external files: it is refused before
    // any of it is read.
    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        Guarded(data, [](TreeBuilder& self) {
            throw AppError("The file \"" + self.sourceName_ +
                           "\" holds a document type declaration (DOCTYPE), which is not accepted");
        });
    }

    // Expat reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; any other declared encoding of one
    // byte per character (windows-1252, ISO-8859-2, KOI8-R, ...) is mapped through the system's
    // converter.
    static int XMLCALL OnUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info) {
        auto& self = *static_cast<TreeBuilder*>(data);
        try {
            self.encoding_ = name;
            const std::optional<std::array<char32_t, 256>> map = text::SingleByteCharset(name);
            if (!map) return XML_STATUS_ERROR;
            for (std::size_t b = 0; b < map->size(); ++b) {
                const char32_t c = (*map)[b];
                if (c != text::kNoCharacter && c > 0xFFFF) return XML_STATUS_ERROR;
                info->map[b] = c == text::kNoCharacter ? -1 : static_cast<int>(c);
            }
            info->data = nullptr;
            info->convert = nullptr;
            info->release = nullptr;
            return XML_STATUS_OK;
        } catch (...) {
            return XML_STATUS_ERROR;
        }
    }

    const std::string& sourceName_;
    XML_Parser parser_ = nullptr;
    XmlNodeTree tree_;
    std::vector<OpenElement> open_;
    std::string encoding_; // the declared encoding expat asked about
    std::exception_ptr failure_;
};

} // namespace

XmlNodeTree ReadXmlNodeTree(std::string_view text, const std::string& sourceName) {
    return TreeBuilder(sourceName).Read(text);
}

} // namespace zantor
