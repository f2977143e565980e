#pragma once

#include "xmlfile/FlatXml.h"

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zantor::xml {

// Reading failures below are raised as AppError; the callers decide which message the user sees.

// Parses the file as every project file is read: comments and processing instructions stay as
// nodes (so a non-element child is seen), whitespace-only text is dropped (so hand-indented files
// read like ours). Throws AppError naming the file when it cannot be read or is not well-formed.
void Load(pugi::xml_document& doc, const std::filesystem::path& path);
// The same for a text held in memory; the error names no file.
void LoadFromText(pugi::xml_document& doc, std::string_view text);

// The document as the program writes it: raw, no declaration, no indentation, UTF-8. Every writer of
// the program goes through here: a name that is no XML name, or a character XML 1.0 cannot carry,
// throws AppError naming the element or attribute and the character, before anything is written.
std::string Serialize(const pugi::xml_document& doc);

// Serialises and writes the document atomically; throws AppError on failure.
void Save(const pugi::xml_document& doc, const std::filesystem::path& path);

// The concatenated text of the node and its descendants.
std::string Text(pugi::xml_node node);

// "Error in reading file "<file>". <reason>": the one wording of a project file's read failure.
std::string ReadingError(const std::filesystem::path& file, std::string_view reason);

inline constexpr const char* kNullToString = "Could not convert variant of type (Null) into type (String)";

// Messages of the common read pattern.
inline constexpr const char* kFileNotFound = "File XML not found";
inline constexpr const char* kReadError = "Error in reading file XML";

struct ReadMessages {
    std::string notFound = kFileNotFound; // empty: a missing file is passed over silently
    std::string readError = kReadError;
};

enum class ReadOutcome { Read, NotFound, Failed };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Read;
    std::string detail; // when failed: which file, where and why
};

// The common read pattern: loads the file and hands its root element to body. A missing file is
// NotFound; any failure while loading or inside body is Failed, keeping what body took before it.
// Shows nothing: the caller turns the result into its message with ReadMessage.
ReadResult ReadFile(const std::filesystem::path& path, const std::function<void(pugi::xml_node root)>& body);

// The same for a reader written once for both kinds of node, pugi::xml_node and FlatNode (a generic
// lambda): a file of the plain shape the program writes is scanned quickly into a FlatDocument, any
// other is read with pugixml, so a file reads to the same elements either way and every error is
// pugixml's.
ReadResult ReadFile(const std::filesystem::path& path, const std::function<void(pugi::xml_node root)>& body,
                    const std::function<void(FlatNode root)>& flatBody);
template <class Body> ReadResult ReadFileQuickly(const std::filesystem::path& path, const Body& body) {
    return ReadFile(path, std::function<void(pugi::xml_node)>(body), std::function<void(FlatNode)>(body));
}

// What the user is told of a read: nothing, the not-found message, or the reading-error message
// with the detail on a line after it.
std::string ReadMessage(const ReadResult& result, const ReadMessages& messages);

// The common write pattern: a new document with the named root, filled by fill, saved whole.
void WriteFile(const std::filesystem::path& path, const char* rootName,
               const std::function<void(pugi::xml_node root)>& fill);

// Appends a child element holding the text.
pugi::xml_node AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text);

} // namespace zantor::xml
