#pragma once

// The kinds of file that are not well-formed XML which the program once read, some with a value changed,
// each with the parser's reason and the place it gives. A test writes a file of its own with kPlace as
// the value of an attribute on its second line, and each kind turns that file into a faulty one.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zantor::test {

inline constexpr const char* kPlace = "PLACE";

struct NotWellFormed {
    const char* name;
    std::function<std::string(const std::string& file)> make;
    const char* reason;
    // Where the parser stops in the faulty file, as a byte offset.
    std::function<std::size_t(const std::string& faulty)> at;

    // "<reason> at line <n>, column <n>" for the faulty file.
    std::string Expected(const std::string& faulty) const {
        const std::size_t offset = at(faulty);
        const std::size_t lineStart = faulty.rfind('\n', offset == 0 ? 0 : offset - 1);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                         faulty.begin(), faulty.begin() + std::ptrdiff_t(offset), '\n'));
        const std::size_t column =
            lineStart == std::string::npos || offset == 0 ? offset + 1 : offset - lineStart;
        return std::string(reason) + " at line " + std::to_string(line) + ", column " +
               std::to_string(column);
    }
};

inline std::string WithPlace(std::string file, const std::string& value) {
    file.replace(file.find(kPlace), std::string(kPlace).size(), value);
    return file;
}

inline const std::vector<NotWellFormed>& NotWellFormedKinds() {
    const auto valued = [](const char* value) {
        return [value](const std::string& file) { return WithPlace(file, value); };
    };
    const auto atText = [](const char* marker, std::size_t after = 0) {
        return [marker, after](const std::string& faulty) { return faulty.find(marker) + after; };
    };
    static const std::vector<NotWellFormed> kinds = {
        // Read as "keep": the rest of the value was lost at the next save.
        {"a NUL reference", valued("keep&#0;lost"), "reference to invalid character number", atText("&#0;")},
        {"a control reference", valued("a&#1;b"), "reference to invalid character number", atText("&#1;")},
        // The second value was dropped.
        {"a duplicate attribute",
         [](const std::string& file) { return WithPlace(file, "x\" dup=\"1\" dup=\"2"); },
         "duplicate attribute", atText(" dup=\"2", 1)},
        // The parser names the start tag of an attribute with an unknown entity.
        {"an undefined entity", valued("&undefined;"), "undefined entity",
         [](const std::string& faulty) { return faulty.rfind('<', faulty.find("&undefined;")); }},
        {"a bare ampersand", valued("fish & chips"), "not well-formed (invalid token)", atText("& chips", 1)},
        {"< inside a value", valued("1<2"), "not well-formed (invalid token)", atText("<2")},
        {"bytes that are not UTF-8",
         valued("Temp\xB0"
                "C"),
         "not well-formed (invalid token)", atText("\xB0")},
        {"junk after the root", [](const std::string& file) { return WithPlace(file, "x") + "\njunk"; },
         "junk after document element", atText("\njunk", 1)},
        // It could declare entities that expand beyond any limit.
        {"a document type",
         [](const std::string& file) { return "<!DOCTYPE r [<!ENTITY e \"x\">]>\n" + WithPlace(file, "x"); },
         "a document type declaration (DOCTYPE) is not accepted", atText("[")},
    };
    return kinds;
}

} // namespace zantor::test
