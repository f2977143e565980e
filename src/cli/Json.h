#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <iostream>

namespace zantor::cli {

// The shape of every --json document; raised only when a key changes meaning or goes away.
inline constexpr int kJsonSchema = 1;

using Json = nlohmann::ordered_json;

// {"schema": 1, "command": NAME}, to which a command adds its keys.
inline Json JsonDocument(const char* command) {
    return Json{{"schema", kJsonSchema}, {"command", command}};
}

// Always one valid document: a byte that is not UTF-8 (a path may hold any) stands as U+FFFD.
inline void PrintJson(const Json& document) {
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

// Runs the command's work; when it fails, a pipeline reading stdout still gets one document,
// {"schema", "command", "error"}, and the text goes to stderr with exit code 1 as without --json.
template <class Work> void RunWithJsonError(bool json, const char* command, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        if (json) {
            Json document = JsonDocument(command);
            document["error"] = e.what();
            PrintJson(document);
        }
        throw;
    }
}

} // namespace zantor::cli
