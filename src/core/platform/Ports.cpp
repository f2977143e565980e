#include "platform/Ports.h"

#include <exception>

namespace zantor {

bool RunReported(Prompter& prompter, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        prompter.Error(e.what());
    } catch (...) {
        prompter.Error("Unexpected error");
    }
    return false;
}

std::string MessageBoxText(const std::string& text) {
    if (text.size() <= kMessageBoxBytes) return text;
    std::size_t cut = kMessageBoxBytes;
    // Back to the start of a UTF-8 character, so the box gets no broken one.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "\u2026 (" + std::to_string(text.size() - cut) + " more bytes not shown)";
}

} // namespace zantor
