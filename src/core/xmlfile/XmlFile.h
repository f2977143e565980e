#pragma once

#include "xmlfile/XmlDocument.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zantor::xml {

// Reading failures below are raised as AppError; the callers decide which message the user sees.

// Reads and parses the file as every project file is read: comments and processing instructions stay
// as nodes (so a non-element child is seen), blank text is dropped (so hand-indented files read like
// ours). Throws AppError naming the file when it cannot be read ("Cannot open file ...") or is not
// well-formed (ReadingError with the parser's reason, line and column).
Document Load(const std::filesystem::path& path, const ReadOptions& options = {});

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
ReadResult ReadFile(const std::filesystem::path& path, const std::function<void(Node root)>& body);

// What the user is told of a read: nothing, the not-found message, or the reading-error message
// with the detail on a line after it.
std::string ReadMessage(const ReadResult& result, const ReadMessages& messages);

} // namespace zantor::xml
