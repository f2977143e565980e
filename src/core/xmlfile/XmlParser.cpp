#include "xmlfile/XmlParser.h"

#include "text/TextEncoding.h"
#include "xmlfile/XmlName.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace zantor::xml {

void Events::Comment(const char*) {}
void Events::ProcessingInstruction(const char*, const char*) {}
void Events::Declaration(const char*, const char*, int) {}

namespace {

// Expat takes a length as an int and copies what it is given, so a large file goes in pieces.
constexpr std::size_t kPiece = std::size_t(1) << 20;

} // namespace

// An exception must not cross expat's C frames: a handler's is kept, the parser stopped, and the
// exception thrown again once expat has returned.
struct Parser::State {
    XML_Parser parser = nullptr;
    Events& events;
    std::exception_ptr failure;
    std::string encoding; // the declared encoding expat asked about

    explicit State(Events& e) : events(e) {}

    std::string At() const {
        return " at line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
               std::to_string(XML_GetCurrentColumnNumber(parser) + 1);
    }

    template <typename Call> static void Guard(void* data, Call call) {
        auto& self = *static_cast<State*>(data);
        if (self.failure) return;
        try {
            call(self);
        } catch (...) {
            self.failure = std::current_exception();
            XML_StopParser(self.parser, XML_FALSE);
        }
    }

    // Expat judges names beyond ASCII by older tables that let a few characters through, such as U+00BA
    // read from UTF-16; a name XML does not allow is refused here, so no reader ever sees one.
    void CheckName(const char* name) const {
        const std::size_t length = std::strlen(name);
        if (std::all_of(name, name + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return;
        if (!IsName(std::string_view(name, length)))
            throw SyntaxError("\"" + std::string(name, length) + "\" is not a name XML allows" + At());
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        Guard(data, [&](State& s) {
            s.CheckName(name);
            for (const XML_Char** a = attributes; *a; a += 2)
                s.CheckName(*a);
            s.events.StartElement(name, attributes);
        });
    }
    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        Guard(data, [&](State& s) { s.events.EndElement(); });
    }
    static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
        Guard(data,
              [&](State& s) { s.events.Text(std::string_view(text, static_cast<std::size_t>(length))); });
    }
    static void XMLCALL OnComment(void* data, const XML_Char* text) {
        Guard(data, [&](State& s) { s.events.Comment(text); });
    }
    static void XMLCALL OnInstruction(void* data, const XML_Char* target, const XML_Char* instruction) {
        Guard(data, [&](State& s) {
            s.CheckName(target);
            s.events.ProcessingInstruction(target, instruction);
        });
    }
    static void XMLCALL OnDeclaration(void* data, const XML_Char* version, const XML_Char* encoding,
                                      int standalone) {
        Guard(data, [&](State& s) { s.events.Declaration(version, encoding, standalone); });
    }
    // Refused before anything of it is read.
    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        Guard(data, [](State& s) -> void {
            throw SyntaxError("a document type declaration (DOCTYPE) is not accepted" + s.At());
        });
    }

    // Expat reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; any other declared encoding of one byte
    // per character (windows-1252, ISO-8859-2, KOI8-R, ...) is mapped through the system's converter.
    static int XMLCALL OnUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info) {
        auto& self = *static_cast<State*>(data);
        try {
            self.encoding = name;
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

    void Check(XML_Status status) {
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
        if (status == XML_STATUS_OK) return;
        const XML_Error code = XML_GetErrorCode(parser);
        if (code == XML_ERROR_UNKNOWN_ENCODING && !encoding.empty())
            throw SyntaxError("the character encoding \"" + encoding + "\" is not one this program can read");
        if (code == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        throw SyntaxError(XML_ErrorString(code) + At());
    }
};

Parser::Parser(Events& events) : state_(std::make_unique<State>(events)) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) throw std::bad_alloc();
    state_->parser = parser;
    XML_SetUserData(parser, state_.get());
    XML_SetElementHandler(parser, &State::OnStart, &State::OnEnd);
    XML_SetCharacterDataHandler(parser, &State::OnText);
    XML_SetCommentHandler(parser, &State::OnComment);
    XML_SetProcessingInstructionHandler(parser, &State::OnInstruction);
    XML_SetXmlDeclHandler(parser, &State::OnDeclaration);
    XML_SetStartDoctypeDeclHandler(parser, &State::OnDoctype);
    XML_SetUnknownEncodingHandler(parser, &State::OnUnknownEncoding, state_.get());
    // No external entity handler is set: expat then reads nothing but the bytes it is fed.
}

Parser::~Parser() {
    XML_ParserFree(state_->parser);
}

void Parser::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t piece = std::min(kPiece, bytes.size());
        state_->Check(XML_Parse(state_->parser, bytes.data(), static_cast<int>(piece), XML_FALSE));
        bytes.remove_prefix(piece);
    }
}

void Parser::Finish() {
    state_->Check(XML_Parse(state_->parser, nullptr, 0, XML_TRUE));
}

void Parse(std::string_view bytes, Events& events) {
    Parser parser(events);
    parser.Feed(bytes);
    parser.Finish();
}

} // namespace zantor::xml
