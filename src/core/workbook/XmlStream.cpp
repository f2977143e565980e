#include "workbook/XmlStream.h"

#include "workbook/SheetBuilder.h"

#include <exception>
#include <expat.h>
#include <memory>

namespace zantor::workbook {

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Carries the events into expat's callbacks. An exception must not cross expat's C frames, so it is
// kept here, the parser stopped, and the exception thrown again once expat has returned.
struct Context {
    XML_Parser parser = nullptr;
    XmlEvents* events = nullptr;
    std::exception_ptr failure;
    bool doctype = false;

    template <typename Call> void Guard(Call call) {
        if (failure || doctype) return;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<Context*>(data);
    context->Guard([&] { context->events->Start(LocalName(name), attributes); });
}

void OnEnd(void* data, const XML_Char*) {
    auto* context = static_cast<Context*>(data);
    context->Guard([&] { context->events->End(); });
}

void OnText(void* data, const XML_Char* text, int length) {
    auto* context = static_cast<Context*>(data);
    context->Guard([&] { context->events->Text(std::string_view(text, static_cast<std::size_t>(length))); });
}

// A document type could declare entities that expand beyond any limit; no workbook part has one.
void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* context = static_cast<Context*>(data);
    context->doctype = true;
    XML_StopParser(context->parser, XML_FALSE);
}

} // namespace

void StreamXml(const ZipPackage& package, const std::string& part, XmlEvents& events) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) Fail(package.File(), "there is not enough memory");
    Context context{parser.get(), &events, nullptr, false};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);

    auto check = [&](XML_Status status) {
        if (context.failure) std::rethrow_exception(context.failure);
        if (context.doctype) Fail(package.File(), "the part " + part + " declares a document type");
        if (status != XML_STATUS_OK)
            Fail(package.File(), "the part " + part + " is not well-formed XML (" +
                                     XML_ErrorString(XML_GetErrorCode(parser.get())) + " at byte " +
                                     std::to_string(XML_GetCurrentByteIndex(parser.get())) + ")");
    };
    package.ReadChunks(part, [&](std::string_view chunk) {
        check(XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE));
    });
    check(XML_Parse(parser.get(), nullptr, 0, XML_TRUE));
}

const char* FindAttribute(const char** attributes, std::string_view name) {
    for (; attributes && *attributes; attributes += 2)
        if (name == *attributes) return attributes[1];
    return nullptr;
}

} // namespace zantor::workbook
