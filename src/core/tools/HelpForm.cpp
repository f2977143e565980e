/*
 * Loads the help file named by the product variant into a format and a content string for the Help
 * window. Rich text becomes HTML; anything else becomes plain UTF-8 text with "\n" line ends.
 */
#include "tools/HelpForm.h"

#include "platform/FileRead.h"
#include "platform/Ports.h"
#include "text/TextEncoding.h"
#include "tools/RtfReader.h"
#include "workspace/DataFolder.h"
#include "workspace/Workspace.h"

#include <system_error>

namespace zantor {

HelpForm::HelpForm(Workspace& workspace, Prompter& prompter) : workspace_(workspace), prompter_(prompter) {}

std::filesystem::path HelpForm::HelpFile() const {
    return ProgramFilesFolder(workspace_.ExecutableFolder()) /
           ("help" + std::to_string(ProductVariant) + ".dat");
}

void HelpForm::Show() {
    // Cleared first, so a failed read leaves the view empty rather than showing the previous file.
    format_ = Format::Empty;
    content_.clear();
    const std::filesystem::path file = HelpFile();
    std::string bytes;
    bool read = false;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        try {
            // Any exception from the read is swallowed; read stays false and the error message is
            // shown.
            bytes = ReadFileBytes(file, kMaxProjectFileBytes, "help file");
            read = true;
        } catch (const std::exception&) {
        }
    }
    if (!read) {
        prompter_.Message(kReadError);
        return;
    }
    if (IsRtf(bytes)) {
        format_ = Format::RichText;
        content_ = RtfToHtml(ReadRtf(bytes));
    } else {
        format_ = Format::PlainText;
        content_ = PlainTextFromBytes(bytes);
    }
}

std::string PlainTextFromBytes(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
    // Text that is not valid UTF-8 as a whole is taken entirely as Windows-1252.
    const std::string decoded =
        text::IsValidUtf8(bytes) ? std::string(bytes) : text::DecodeCodePage(bytes, 1252);
    std::string out;
    out.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        // CRLF and a lone CR both become one "\n": "a\r\nb\rc" gives "a\nb\nc".
        if (decoded[i] == '\r') {
            out += '\n';
            if (i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
        } else {
            out += decoded[i];
        }
    }
    return out;
}

} // namespace zantor
