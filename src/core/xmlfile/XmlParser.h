#pragma once

// The one XML parser of the program: expat, set up once for every file it reads. It checks that a
// document is well-formed, decodes the encoding it declares (UTF-8, UTF-16, one byte per character such
// as windows-1252 or ISO-8859-2) and hands names, values and text over as UTF-8. It refuses a document
// type declaration (which could declare entities that expand beyond any limit) and never reads an
// external file or entity.

#include "platform/AppError.h"

#include <memory>
#include <string>
#include <string_view>

namespace zantor::xml {

// What a parse reports, in document order. A handler may throw: the parse stops there and the exception
// leaves Parser::Feed or Parser::Finish unchanged.
class Events {
public:
    virtual ~Events() = default;
    // attributes: name and value pairs in start-tag order, ended by a null name.
    virtual void StartElement(const char* name, const char** attributes) = 0;
    virtual void EndElement() = 0;
    // Character data and CDATA sections in one or more pieces, references resolved, line ends as "\n".
    virtual void Text(std::string_view text) = 0;
    virtual void Comment(const char* text);
    virtual void ProcessingInstruction(const char* target, const char* data);
    // The XML declaration; encoding is null when it names none, standalone -1 when absent.
    virtual void Declaration(const char* version, const char* encoding, int standalone);
};

// Why the parser refused a document: "<reason> at line <n>, column <n>", as the parser says it
// ("not well-formed (invalid token) at line 3, column 17"), lines and columns counted from 1.
class SyntaxError : public AppError {
public:
    using AppError::AppError;
};

// Parses one document fed in pieces of any size. Feed and Finish throw SyntaxError when the document is
// not well-formed, holds a document type declaration or declares an encoding the program cannot read.
class Parser {
public:
    explicit Parser(Events& events);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void Feed(std::string_view bytes);
    // After the last piece.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A whole document at once.
void Parse(std::string_view bytes, Events& events);

} // namespace zantor::xml
