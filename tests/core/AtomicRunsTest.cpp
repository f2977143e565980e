/*
 * Tests WriteRunsAtomic, which writes one file from a list of string views in order and replaces
 * the target whole, and FileContents, which maps a file when it can and reads it when it cannot.
 * The file last mapped stays mapped while unchanged, a mapped file cut short by another program
 * reads as zeros past the cut and reports CutShort, and MapWithZeroAfter maps with a zero byte
 * after the contents or gives no value.
 */
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileContents.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zantor;
using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// Sorted, so the expected listing need not follow the folder's own order.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(WriteRunsAtomic, WritesTheRunsInOrder) {
    // More runs than one writev call takes, of varied lengths, so batches end mid-way.
    std::vector<std::string> many;
    // Lengths cycle from 0 to 96, so every 97th run is empty, and 3 * IOV_MAX + 7 runs need at
    // least four writev batches.
    for (int i = 0; i < 3 * IOV_MAX + 7; ++i)
        many.push_back(std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)));
    // 3 MiB of byte values i * 7 taken mod 256, a pattern that repeats every 256 bytes.
    std::string big(3 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    struct Case {
        const char* name;
        std::vector<std::string> runs;
        const char* earlier; // nullptr: no file before
    } cases[] = {
        {"no runs", {}, nullptr},
        {"empty runs between", {"", "S0\r\n", "", "", "S9\r\n", ""}, nullptr},
        {"replaces an earlier file", {"new\r\n"}, "earlier and longer\r\n"},
        {"many small runs", many, nullptr},
        {"one run of megabytes between small ones", {"head", big, "tail"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.earlier) WriteText(dir / "out.sx", c.earlier);
        // Views into c.runs, which outlives the call.
        std::vector<std::string_view> runs(c.runs.begin(), c.runs.end());
        WriteRunsAtomic(dir / "out.sx", runs);
        std::string expected;
        for (const std::string& run : c.runs)
            expected += run;
        EXPECT_TRUE(ReadText(dir / "out.sx") == expected);
        // Only the target is left, with no temporary file beside it.
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"out.sx"});
    }
}

TEST(WriteRunsAtomic, FailureLeavesTheFolderAsItWas) {
    struct Case {
        const char* name;
        std::string target;
        std::string reason;
    } cases[] = {
        // The rename fails after the whole file was written and flushed.
        {"target is a folder", "taken", "Is a directory"},
        {"folder missing", "missing/out.sx", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir / "taken");
        std::string_view runs[] = {"S0\r\n", "S9\r\n"};
        // In both cases the writer throws with the target path and the system's reason, and
        // afterwards the folder holds only the empty "taken" folder it held before.
        fs::path target = dir / c.target;
        try {
            WriteRunsAtomic(target, runs);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + target.string() + "\". " + c.reason);
        }
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"taken"});
        EXPECT_TRUE(fs::is_empty(dir / "taken"));
    }
}

TEST(FileContents, ReadsEveryByte) {
    // The length 7 is given explicitly so the NUL byte and the bytes after it belong to the
    // string.
    std::string binary("S0\r\n\0\xFF\n", 7);
    std::string large(70000, 'x');
    for (const std::string& bytes : {std::string(), binary, large}) {
        TempDir dir;
        WriteText(dir / "t.sx", bytes);
        EXPECT_TRUE(FileContents::Read(dir / "t.sx").View() == bytes) << bytes.size();
    }
}

// A pipe cannot be mapped and tells no size, so it is read, the storage growing as it fills.
TEST(FileContents, ReadsWhatCannotBeMapped) {
    TempDir dir;
    fs::path fifo = dir / "t.sx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 70000 bytes is more than a Linux pipe holds by default (65536), so the writer blocks until
    // Read drains the pipe; the two must run at once.
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    std::thread writer([&] { WriteText(fifo, bytes); });
    std::string read(FileContents::Read(fifo).View());
    writer.join();
    EXPECT_TRUE(read == bytes);
}

// The template is read at every update: the file last mapped stays mapped while it is as it was, and
// any change to it is read anew.
TEST(FileContents, TheFileLastMappedIsKeptWhileItIsAsItWas) {
    TempDir dir;
    const std::string first(3 * 4096, 'a');
    WriteText(dir / "t.sx", first);
    const FileContents once = FileContents::Read(dir / "t.sx");
    // The same data pointer shows the second read reused the first mapping.
    EXPECT_EQ(FileContents::Read(dir / "t.sx").View().data(), once.View().data());
    struct Change {
        const char* what;
        std::function<void()> make;
        std::string bytes;
    } const changes[] = {
        {"rewritten in place, as long as before",
         [&] { WriteText(dir / "t.sx", std::string(3 * 4096, 'b')); }, std::string(3 * 4096, 'b')},
        {"made longer", [&] { std::ofstream(dir / "t.sx", std::ios::app) << "c"; },
         std::string(3 * 4096, 'b') + "c"},
        {"replaced by another file",
         [&] {
             WriteText(dir / "u.sx", first);
             fs::rename(dir / "u.sx", dir / "t.sx");
         },
         first},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // before is read after the previous change and kept alive, so its mapping stays valid
        // while after is compared with it; each change, even a rename bringing back equal bytes,
        // must give a new mapping holding the current bytes.
        const FileContents before = FileContents::Read(dir / "t.sx");
        c.make();
        const FileContents after = FileContents::Read(dir / "t.sx");
        EXPECT_TRUE(after.View() == c.bytes);
        EXPECT_NE(after.View().data(), before.View().data());
    }
    // Another file read between is mapped on its own and then kept instead.
    WriteText(dir / "other.sx", first);
    EXPECT_TRUE(FileContents::Read(dir / "other.sx").View() == first);
    EXPECT_TRUE(FileContents::Read(dir / "t.sx").View() == first);
}

TEST(FileContents, MissingFileNamesItInTheError) {
    TempDir dir;
    fs::path missing = dir / "none.sx";
    try {
        FileContents::Read(missing);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing.string() + "\". No such file or directory");
    }
}

namespace {

// Every byte of the view, read one after the other as a reader would.
std::string Touched(std::string_view view) {
    // Copies one char at a time so every page of a mapping is actually touched, which is where
    // reading past a cut raises the signal.
    std::string bytes;
    for (char c : view)
        bytes += c;
    return bytes;
}

} // namespace

// Another program cutting a mapped file short must not end this one: the bytes past the cut read as
// zeros, and the reader is told.
TEST(FileContents, AFileCutShortWhileMappedReadsAsZerosAndSaysSo) {
    TempDir dir;
    // Three pages and 100 bytes; once cut.sx is resized to 100 bytes only its first 100 bytes keep
    // their value.
    const std::string bytes(3 * 4096 + 100, 'x');
    WriteText(dir / "cut.sx", bytes);
    WriteText(dir / "kept.sx", bytes);
    struct Case {
        const char* what;
        std::function<std::optional<FileContents>(const fs::path&)> open;
    } const cases[] = {
        {"read", [](const fs::path& p) { return std::optional(FileContents::Read(p)); }},
        {"mapped with a zero after it",
         [](const fs::path& p) { return FileContents::MapWithZeroAfter(p, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten at each case, since the case before cut it short.
        WriteText(dir / "cut.sx", bytes);
        std::optional<FileContents> cut = c.open(dir / "cut.sx");
        std::optional<FileContents> kept = c.open(dir / "kept.sx");
        ASSERT_TRUE(cut && kept);
        fs::resize_file(dir / "cut.sx", 100);
        const std::string read = Touched(cut->View());
        // The view keeps the length it had when opened, 12388 bytes, with the 12288 after the cut
        // all zero.
        ASSERT_EQ(read.size(), bytes.size());
        EXPECT_EQ(read.substr(0, 100), std::string(100, 'x'));
        EXPECT_EQ(std::count(read.begin() + 100, read.end(), '\0'), static_cast<long>(bytes.size() - 100));
        EXPECT_TRUE(cut->CutShort());
        // kept.sx, opened the same way and never cut, reads whole and reports no cut.
        EXPECT_TRUE(Touched(kept->View()) == bytes);
        EXPECT_FALSE(kept->CutShort());
    }
}

// Only this program's mapped files are guarded: a SIGBUS of another cause still ends it.
TEST(FileContentsDeathTest, ASigbusElsewhereStillEndsTheProgram) {
    TempDir dir;
    WriteText(dir / "t.sx", std::string(3 * 4096, 'x'));
    // A FileContents stays alive throughout, so its guard is in place while a mapping of the
    // test's own, made with mmap, is read past the end of the truncated file; EXPECT_DEATH with an
    // empty pattern accepts any output.
    const FileContents guarded = FileContents::Read(dir / "t.sx");
    EXPECT_DEATH(
        {
            const int fd = ::open((dir / "t.sx").c_str(), O_RDWR);
            auto* mapped =
                static_cast<volatile char*>(::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0));
            (void)::ftruncate(fd, 0);
            std::fprintf(stderr, "%c", mapped[2 * 4096]);
        },
        "");
}

TEST(FileContents, MapsWithAZeroAfterWhateverTheFileBecomes) {
    TempDir dir;
    // Sizes around 4 and around page ends; the 3-byte file yields no mapping, every larger one
    // does.
    for (std::size_t size : {3ul, 4ul, 4095ul, 4096ul, 2 * 4096ul, 2 * 4096ul + 1}) {
        const std::string bytes(size, 'x');
        WriteText(dir / "t.xml", bytes);
        const std::optional<FileContents> contents = FileContents::MapWithZeroAfter(dir / "t.xml", 4);
        ASSERT_EQ(contents.has_value(), size >= 4) << size;
        if (!contents) continue;
        EXPECT_TRUE(contents->View() == bytes) << size;
        // A program appending to the file meanwhile fills at most the rest of its last page.
        std::ofstream(dir / "t.xml", std::ios::app) << std::string(3 * 4096, 'y');
        const char* text = contents->View().data();
        // Scanning from the end of the contents finds the first zero at the end of the mapped last
        // page: size 4 stops at 4096, size 4096 at 4096 itself, size 8193 at 12288.
        std::size_t n = size;
        while (text[n] != '\0')
            ++n;
        EXPECT_EQ(n, (size + 4095) / 4096 * 4096) << size;
        EXPECT_FALSE(contents->CutShort()) << size;
    }
    // A missing file and a named pipe give no value rather than an error.
    EXPECT_FALSE(FileContents::MapWithZeroAfter(dir / "none.xml", 4));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(FileContents::MapWithZeroAfter(dir / "fifo", 4));
}
