#pragma once

#include <string>
#include <vector>

namespace zantor {

// The program's arguments, its own name first, as UTF-8 whatever the system's code page.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error take the program's bytes as they are: a line end stays LF, a file piped
// out is the same on every system.
void UseBinaryStandardStreams();

} // namespace zantor
