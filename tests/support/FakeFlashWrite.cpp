// Stands in for the flash writer in the tests: records the bytes of its one argument into
// "received.bin" in its working folder, whole, so a reader never sees half of it. When the working
// folder holds "fail.txt", it then prints that file's text on stderr and ends with exit status 3, as a
// writer that lost the device would. On Windows a program gets one command line and parses it itself,
// so what it received is the line after its own quoted name, in the system's code page.
#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
    if (argc != 2) return 2;
#ifdef _WIN32
    (void)argv; // the raw command line is what a Windows program gets
    std::string received = ::GetCommandLineA();
    const std::size_t nameEnd = received[0] == '"' ? received.find('"', 1) + 1 : received.find(' ');
    received = received.substr(received.find_first_not_of(' ', nameEnd));
#else
    const std::string received = argv[1];
#endif
    std::FILE* out = std::fopen("received.bin.part", "wb");
    if (!out) return 1;
    std::fwrite(received.data(), 1, received.size(), out);
    if (std::fclose(out) != 0) return 1;
#ifdef _WIN32
    std::remove("received.bin");
#endif
    if (std::rename("received.bin.part", "received.bin") != 0) return 1;
    if (std::FILE* fail = std::fopen("fail.txt", "rb")) {
        std::printf("connecting\n");
        std::fflush(stdout);
        char buffer[4096];
        std::size_t n = std::fread(buffer, 1, sizeof buffer, fail);
        std::fwrite(buffer, 1, n, stderr);
        std::fclose(fail);
        return 3;
    }
    return 0;
}
