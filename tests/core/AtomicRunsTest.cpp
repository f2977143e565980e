#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileContents.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace zantor;
using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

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
    for (int i = 0; i < 3 * IOV_MAX + 7; ++i)
        many.push_back(std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)));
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
        std::vector<std::string_view> runs(c.runs.begin(), c.runs.end());
        WriteRunsAtomic(dir / "out.sx", runs);
        std::string expected;
        for (const std::string& run : c.runs)
            expected += run;
        EXPECT_TRUE(ReadText(dir / "out.sx") == expected);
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
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13);
    std::thread writer([&] { WriteText(fifo, bytes); });
    std::string read(FileContents::Read(fifo).View());
    writer.join();
    EXPECT_TRUE(read == bytes);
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
