/*
 * Reads project XML files and turns their failures into messages for the user. Load reads the
 * bytes under the project file size cap and parses them, turning a parse error into an AppError
 * that names the file. ReadFile checks that the file exists, loads it and hands its root element
 * to the caller's body, catching every exception into a ReadResult instead of throwing.
 * ReadMessage then turns that result into text.
 */
#include "xmlfile/XmlFile.h"

#include "platform/AppError.h"
#include "platform/FileRead.h"
#include "xmlfile/XmlParser.h"

namespace zantor::xml {

std::string ReadingError(const std::filesystem::path& file, std::string_view reason) {
    return FormatText("Error in reading file \"%s\". %s", {file.string(), reason});
}

Document Load(const std::filesystem::path& path, const ReadOptions& options) {
    const std::string bytes = ReadFileBytes(path, kMaxProjectFileBytes, "XML file");
    try {
        return Document::Parse(bytes, options);
    } catch (const SyntaxError& e) {
        throw AppError(ReadingError(path, e.what()));
    }
}

ReadResult ReadFile(const std::filesystem::path& path, const std::function<void(Node root)>& body) {
    // Only a missing file is not found; a folder or a pipe at its name is refused by the read, with its name.
    std::error_code ec;
    // Only a clean "does not exist" is NotFound; when existence cannot be checked, the load goes
    // ahead and reports why it failed.
    if (!std::filesystem::exists(path, ec) && !ec) return {ReadOutcome::NotFound, {}};
    Document doc;
    try {
        // Errors from Load already name the file, so only errors from body are wrapped with
        // ReadingError below.
        doc = Load(path);
    } catch (const std::exception& e) {
        return {ReadOutcome::Failed, e.what()};
    }
    try {
        const Node root = doc.Root();
        if (!root) throw AppError("The document has no root element");
        body(root);
    } catch (const std::exception& e) {
        return {ReadOutcome::Failed, ReadingError(path, e.what())};
    }
    return {};
}

std::string ReadMessage(const ReadResult& result, const ReadMessages& messages) {
    switch (result.outcome) {
    case ReadOutcome::Read:
        return {};
    case ReadOutcome::NotFound:
        return messages.notFound;
    case ReadOutcome::Failed:
        return result.detail.empty() ? messages.readError : messages.readError + "\n" + result.detail;
    }
    return {};
}

} // namespace zantor::xml
