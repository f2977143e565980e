#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zantor {

class Workspace;
class Prompter;

// The behaviour of the "Help" window: the help file beside the program, as rich text when it is
// rich text, else as plain text.
class HelpForm {
public:
    static constexpr const char* kCaption = "Help";
    static constexpr const char* kReadError = "Impossible to read file Help";

    enum class Format { Empty, RichText, PlainText };

    HelpForm(Workspace& workspace, Prompter& prompter);

    // "help" + the product variant + ".dat" in the executable folder.
    std::filesystem::path HelpFile() const;

    // Each showing reads the file anew; one that cannot be read leaves the view empty and shows
    // "Impossible to read file Help".
    void Show();

    Format format() const { return format_; }
    // HTML for rich text, UTF-8 text with "\n" line ends for plain text, empty otherwise.
    const std::string& content() const { return content_; }

private:
    Workspace& workspace_;
    Prompter& prompter_;
    Format format_ = Format::Empty;
    std::string content_;
};

// A text file's bytes as UTF-8 with "\n" line ends: UTF-8 when they are (byte-order mark dropped),
// else Windows-1252, the code page help files of this product were written in.
std::string PlainTextFromBytes(std::string_view bytes);

} // namespace zantor
