/*
 * Arguments are taken as the system passed them; streams need no mode change.
 */
#include "platform/Console.h"

namespace zantor {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

} // namespace zantor
