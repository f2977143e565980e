#pragma once

// Runs the built zantor-cli in a test folder, for the command-line tests.

#include "TestSupport.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace zantor::test {

struct RunResult {
    int exitCode; // the shell's code: 128 + the signal number when the program was killed by one
    std::string out, err;
};

// Runs the program with the arguments (shell words) inside the folder; its output is read back whole.
// A run beyond five minutes is stopped as hanging, with exit code 124.
inline RunResult RunCli(const TempDir& dir, const std::string& arguments) {
    const std::string command = "cd '" + dir.path().string() + "' && timeout 300 '" ZANTOR_CLI "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    RunResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir / "stdout.txt"),
                     ReadText(dir / "stderr.txt")};
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return result;
}

// The sample project (CAN 2.0A, empty CANopen tables) copied into dir/name.
inline void CopySampleProject(const TempDir& dir, const std::string& name = "P") {
    std::filesystem::copy(std::filesystem::path(ZANTOR_SAMPLES) / "PROJECTS/Demo", dir / name,
                          std::filesystem::copy_options::recursive);
}

} // namespace zantor::test
