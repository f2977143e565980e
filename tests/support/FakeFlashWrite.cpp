// Stands in for the flash writer in the tests: records the bytes of its one argument into
// "received.bin" in its working folder, whole, so a reader never sees half of it. When the working
// folder holds "fail.txt", it then prints that file's text on stderr and ends with exit status 3, as a
// writer that lost the device would.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::FILE* out = std::fopen("received.bin.part", "wb");
    if (!out) return 1;
    std::fwrite(argv[1], 1, std::strlen(argv[1]), out);
    if (std::fclose(out) != 0) return 1;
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
