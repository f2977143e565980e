#include "platform/Process.h"

#include <vector>

namespace zantor {

std::string LastLines(const std::string& output, std::size_t lines, bool cutFront) {
    std::size_t begin = 0;
    // A cut through a line leaves its end only, which would read as a line of its own.
    if (cutFront) {
        const std::size_t newline = output.find('\n');
        begin = newline == std::string::npos ? output.size() : newline + 1;
    }
    std::vector<std::string> kept;
    while (begin < output.size()) {
        std::size_t end = output.find('\n', begin);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        kept.push_back(std::move(line));
        begin = end + 1;
    }
    while (!kept.empty() && kept.back().empty())
        kept.pop_back();
    std::string text;
    for (std::size_t i = kept.size() > lines ? kept.size() - lines : 0; i < kept.size(); ++i)
        text += (text.empty() ? "" : "\n") + kept[i];
    return text;
}

} // namespace zantor
