/*
 * Checks the atomic file writer from the outside: a whole file or a set of files is replaced as
 * one, keeping permission bits, following a link to the file it names and leaving no temporary
 * file, and a refusal leaves everything as it was. With Replace::Exchange a second file, found
 * through TwinOf, is written and swapped with the target, so the twin holds the previous content.
 * The exchange tests trace which file gets rewritten, that only changed pages are written and that
 * the result is still dated now. Helpers count folder entries, read permission bits and read the
 * process's written-byte counter.
 */
#include "platform/AtomicFile.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace zantor {
namespace {

namespace fs = std::filesystem;

// Masks st_mode to the permission, setuid, setgid and sticky bits, dropping the file-type bits;
// stat follows a link, so a link reports the mode of its target.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Counts every entry, dot-files included, so a leftover temporary file of any name shows as one
// more.
std::size_t EntriesIn(const fs::path& folder) {
    return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(WriteFileAtomic, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    WriteFileAtomic(dir / "a.xml", "first, longer text");
    WriteFileAtomic(dir / "a.xml", "second");
    EXPECT_EQ(test::ReadText(dir / "a.xml"), "second");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteFileAtomic, KeepsThePermissionBitsOfTheFileItReplaces) {
    for (unsigned mode : {0600u, 0640u, 0664u, 0755u}) {
        SCOPED_TRACE(mode);
        test::TempDir dir;
        test::WriteText(dir / "pargen.xml", "old");
        ASSERT_EQ(::chmod((dir / "pargen.xml").c_str(), mode), 0);
        // The replacing file must come out with the old file's mode, the execute bits of 0755
        // included.
        WriteFileAtomic(dir / "pargen.xml", "new");
        EXPECT_EQ(test::ReadText(dir / "pargen.xml"), "new");
        EXPECT_EQ(ModeOf(dir / "pargen.xml"), mode);
    }
}

TEST(WriteFileAtomic, RefusesAWriteProtectedFileAndLeavesItAsItWas) {
    test::TempDir dir;
    test::WriteText(dir / "sdo.xml", "kept");
    ASSERT_EQ(::chmod((dir / "sdo.xml").c_str(), 0444), 0);
    try {
        // With 0444 the target is read-only; the writer must refuse with the system's reason
        // rather than replace it, and the message names the path.
        WriteFileAtomic(dir / "sdo.xml", "lost");
        FAIL() << "a write-protected file was replaced";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + (dir / "sdo.xml").string() + "\". Permission denied");
    }
    EXPECT_EQ(test::ReadText(dir / "sdo.xml"), "kept");
    EXPECT_EQ(ModeOf(dir / "sdo.xml"), 0444u);
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(WriteFileAtomic, WritesThroughASymbolicLinkToTheFileItPointsTo) {
    test::TempDir dir;
    fs::create_directories(dir / "shared");
    test::WriteText(dir / "shared" / "CanCanCobID.xml", "old");
    ASSERT_EQ(::chmod((dir / "shared" / "CanCanCobID.xml").c_str(), 0600), 0);
    fs::create_directories(dir / "project");
    fs::create_symlink("../shared/CanCanCobID.xml", dir / "project" / "CanCanCobID.xml");

    // Writing through the link must leave the link itself, rewrite the shared file keeping its
    // 0600 mode, and leave no temporary file in either folder.
    WriteFileAtomic(dir / "project" / "CanCanCobID.xml", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "project" / "CanCanCobID.xml"));
    EXPECT_EQ(test::ReadText(dir / "shared" / "CanCanCobID.xml"), "new");
    EXPECT_EQ(ModeOf(dir / "shared" / "CanCanCobID.xml"), 0600u);
    EXPECT_EQ(EntriesIn(dir / "project"), 1u);
    EXPECT_EQ(EntriesIn(dir / "shared"), 1u);
}

TEST(WriteFileAtomic, AMissingFolderIsReportedWithThePath) {
    test::TempDir dir;
    try {
        WriteFileAtomic(dir / "gone" / "a.xml", "x");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (dir / "gone" / "a.xml").string() +
                                             "\". No such file or directory");
    }
}

TEST(WriteFilesAtomic, AFailurePartWayLeavesEveryFileAsItWas) {
    test::TempDir dir;
    for (const char* name : {"bank1.bin", "bank2.bin", "bank3.bin"})
        test::WriteText(dir / name, std::string("old ") + name);
    // Only bank2.bin, the middle of three, is read-only, so bank1.bin comes before it in the set;
    // bank1.bin still holding its old text shows that none is replaced unless all can be.
    ASSERT_EQ(::chmod((dir / "bank2.bin").c_str(), 0444), 0);
    const std::string one = "new 1", two = "new 2", three = "new 3";
    const FileBytes files[] = {
        {dir / "bank1.bin", one}, {dir / "bank2.bin", two}, {dir / "bank3.bin", three}};
    try {
        WriteFilesAtomic(files);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "bank2.bin").string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadText(dir / "bank1.bin"), "old bank1.bin") << "a set of files is written as one";
    EXPECT_EQ(test::ReadText(dir / "bank2.bin"), "old bank2.bin");
    EXPECT_EQ(test::ReadText(dir / "bank3.bin"), "old bank3.bin");
    EXPECT_EQ(EntriesIn(dir.path()), 3u) << "no temporary file is left behind";

    // With write permission back, the same set goes through, so the refusal came only from the
    // mode.
    ASSERT_EQ(::chmod((dir / "bank2.bin").c_str(), 0644), 0);
    WriteFilesAtomic(files);
    EXPECT_EQ(test::ReadText(dir / "bank3.bin"), "new 3");
}

// Writes one file through its twin.
void WriteByExchange(const fs::path& target, const std::string& bytes) {
    // One run holding all the bytes, in one FileRuns for one target, is the smallest call of the
    // exchange form.
    const std::string_view run = bytes;
    const FileRuns file{target, std::span<const std::string_view>(&run, 1)};
    WriteFilesAtomic(std::span<const FileRuns>(&file, 1), Replace::Exchange);
}

TEST(WriteFilesAtomic, AnExchangeSwapsInTheTwinAndKeepsTheOldContentThereUntilTheNextWrite) {
    test::TempDir dir;
    const fs::path target = dir / "bank1.bin";
    // Inode trace: the first write makes file A with no twin; the second writes a new twin B and
    // swaps it in, so A becomes the twin holding the first text; the third rewrites A, cut from 18
    // bytes to 6, and swaps it back, so the target's inode equals the one recorded before.
    WriteByExchange(target, "first, longer text");
    EXPECT_FALSE(fs::exists(TwinOf(target))) << "a new file needs no twin";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const struct stat before = [&] {
        struct stat info {};
        ::stat(target.c_str(), &info);
        return info;
    }();
    WriteByExchange(target, "second");
    EXPECT_EQ(test::ReadText(target), "second") << "a longer twin is cut to the new length";
    EXPECT_EQ(test::ReadText(TwinOf(target)), "first, longer text");
    EXPECT_EQ(ModeOf(target), 0640u);
    WriteByExchange(target, "third!");
    EXPECT_EQ(test::ReadText(target), "third!");
    EXPECT_EQ(test::ReadText(TwinOf(target)), "second");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the first file is written again in place";
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
    // The twin takes the permission bits the target has now, not those it had when it was the target.
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    WriteByExchange(target, "fourth");
    EXPECT_EQ(ModeOf(target), 0604u);
}

// A twin that could lead the write into another file is never written through: the target is then
// replaced by a new file, and what the twin reaches stays as it was.
TEST(WriteFilesAtomic, ATwinThatIsNotAPlainFileOfItsOwnIsLeftAlone) {
    // Each case makes the twin something that would carry a write elsewhere or cannot hold a file:
    // a link to other, a second hard link to other, or a non-empty folder.
    struct Case {
        const char* name;
        std::function<void(const fs::path& twin, const fs::path& other)> make;
    } const cases[] = {
        {"symbolic link",
         [](const fs::path& twin, const fs::path& other) { fs::create_symlink(other, twin); }},
        {"second name of another file",
         [](const fs::path& twin, const fs::path& other) { fs::create_hard_link(other, twin); }},
        {"folder", [](const fs::path& twin, const fs::path&) { fs::create_directories(twin / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path target = dir / "New_T.sx";
        test::WriteText(target, "old");
        test::WriteText(dir / "other", "someone else's");
        c.make(TwinOf(target), dir / "other");
        WriteByExchange(target, "new");
        EXPECT_EQ(test::ReadText(target), "new");
        EXPECT_EQ(test::ReadText(dir / "other"), "someone else's");
        EXPECT_FALSE(fs::is_symlink(target));
    }
}

// Bytes that differ from page to page, so a page written in the wrong place shows.
std::string Pages(std::size_t size, unsigned seed) {
    // Same seed, same bytes: letters A to Z drawn from a seeded mt19937, so a case can rebuild its
    // content; the size need not be whole pages.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>('A' + random() % 26);
    return bytes;
}

// Writes bytes through the twin, given as runs cut at the positions given.
void WriteRunsByExchange(const fs::path& target, const std::string& bytes,
                         const std::vector<std::size_t>& cuts) {
    // Cuts must ascend and not pass the size: 10 bytes with cuts {4, 7} give runs [0,4), [4,7) and
    // [7,10); no cuts give one run, and a cut at the size gives an empty last run.
    std::vector<std::string_view> runs;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        runs.push_back(std::string_view(bytes).substr(from, cut - from));
        from = cut;
    }
    runs.push_back(std::string_view(bytes).substr(from));
    const FileRuns file{target, runs};
    WriteFilesAtomic(std::span<const FileRuns>(&file, 1), Replace::Exchange);
}

// The twin is rewritten only where it differs from the new content; whatever it held, the target ends
// up with exactly the new bytes.
TEST(WriteFilesAtomic, AnExchangeOverATwinThatHoldsOtherBytesGivesExactlyTheNewOnes) {
    // 5 pages and 100 bytes, 20580 in all, so the last page is partial; changed adds 1 to each
    // byte from at for length bytes.
    const std::string older = Pages(5 * 4096 + 100, 1);
    auto changed = [&](std::size_t at, std::size_t length) {
        std::string bytes = older;
        for (std::size_t i = at; i < at + length; ++i)
            bytes[i] = static_cast<char>(bytes[i] + 1);
        return bytes;
    };
    const std::string other = Pages(60 * 4096, 2);
    // In the third-page case byte 8200 lies in bytes 8192 to 12287, with run cuts at 8190 and 8201
    // just around it; the every-page case keeps the last 10 of other's 60 pages, so 50 pages
    // differ and the rest already match.
    struct Case {
        const char* name;
        std::string twin, next;
        std::vector<std::size_t> cuts;
        bool evicted = false; // the twin is no longer in the page cache
    } const cases[] = {
        {"unchanged", older, older, {1, 4095, 4097, 9000}},
        {"one byte in the third page", older, changed(8200, 1), {8190, 8201}},
        {"a change across two pages", older, changed(4090, 10), {4096}},
        {"the last, partial page changed", older, changed(older.size() - 1, 1), {}},
        {"longer by part of a page", older, older + Pages(5000, 3), {older.size()}},
        {"shorter", older, older.substr(0, 6000), {3000}},
        {"empty", older, "", {}},
        {"every page other, then the same", other, Pages(50 * 4096, 4) + other.substr(50 * 4096), {}},
        {"not in memory", older, changed(12000, 1), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path target = dir / "New_T.sx";
        // Writing c.twin and then "between" leaves c.twin in the twin place, which the next write
        // reuses, as the assert checks.
        WriteByExchange(target, c.twin);
        WriteByExchange(target, "between");
        ASSERT_EQ(test::ReadText(TwinOf(target)), c.twin);
        // POSIX_FADV_DONTNEED asks the kernel to drop the twin's cached pages, so comparing
        // against the twin must read it from storage.
        if (c.evicted) {
            const int fd = ::open(TwinOf(target).c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        WriteRunsByExchange(target, c.next, c.cuts);
        EXPECT_TRUE(test::ReadText(target) == c.next) << "the target does not hold the new bytes";
        EXPECT_EQ(test::ReadText(TwinOf(target)), "between");
    }
}

// Bytes this process has handed to write calls so far; nullopt where the system does not count them.
std::optional<std::uint64_t> BytesWritten() {
    // Reads /proc/self/io as pairs of name and number until "wchar:", the bytes handed to write
    // calls; a missing file, or a value that is not a number before it is found, yields nullopt.
    std::ifstream io("/proc/self/io");
    for (std::string name; io >> name;) {
        std::uint64_t value = 0;
        if (!(io >> value)) break;
        if (name == "wchar:") return value;
    }
    return std::nullopt;
}

TEST(WriteFilesAtomic, AnExchangeWritesOnlyThePagesThatChangedAndStillDatesTheFile) {
    // Without the counter the page count cannot be checked, so the test is skipped rather than
    // failed.
    if (!BytesWritten()) GTEST_SKIP() << "the system does not count the bytes a process writes";
    test::TempDir dir;
    const fs::path target = dir / "New_T.sx";
    const std::string older = Pages(64 * 4096, 5);
    std::string next = older;
    // One byte changed in page 10 of 64, so exactly one 4096-byte page differs from what the twin
    // holds.
    next[10 * 4096 + 5] = '!';
    WriteByExchange(target, older);
    WriteByExchange(target, "between");

    const std::uint64_t before = *BytesWritten();
    WriteByExchange(target, next);
    EXPECT_EQ(*BytesWritten() - before, 4096u) << "one page changed";
    EXPECT_TRUE(test::ReadText(target) == next);

    // Written again unchanged: nothing is written, but the file is dated now, as after any write.
    WriteByExchange(target, "between");
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, TwinOf(target).c_str(), long_ago, 0), 0);
    const std::uint64_t again = *BytesWritten();
    WriteByExchange(target, next);
    EXPECT_EQ(*BytesWritten() - again, 0u);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_GT(info.st_mtim.tv_sec, 1000000000);
}

TEST(WriteFilesAtomic, AnExchangeRefusesAWriteProtectedTargetAndLeavesItAndItsTwin) {
    // Also when it holds the new bytes already: a write it was told not to take is refused all the same.
    for (const char* bytes : {"lost", "kept"}) {
        SCOPED_TRACE(bytes);
        test::TempDir dir;
        const fs::path target = dir / "bankg.c";
        test::WriteText(target, "kept");
        test::WriteText(TwinOf(target), "older");
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        EXPECT_THROW(WriteByExchange(target, bytes), AppError);
        EXPECT_EQ(test::ReadText(target), "kept");
        EXPECT_EQ(test::ReadText(TwinOf(target)), "older");
    }
}

// A device's files mostly come out as they were: a target that holds the new bytes is left in place,
// written in no byte, its twin untouched, and dated now as after any write.
TEST(WriteFilesAtomic, AnExchangeLeavesATargetThatHoldsTheBytesInPlaceAndDatesIt) {
    test::TempDir dir;
    const fs::path target = dir / "bank2.bin";
    const std::string bytes = Pages(16 * 4096, 3);
    WriteByExchange(target, "older");
    WriteByExchange(target, bytes);
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    // Set back so that a renewed mtime shows the unchanged target was still dated.
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), long_ago, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const std::optional<std::uint64_t> written = BytesWritten();
    WriteByExchange(target, bytes);
    if (written) EXPECT_EQ(*BytesWritten() - *written, 0u);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // Same inode: the target already holding the bytes was kept, not swapped with its twin.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_GT(after.st_mtim.tv_sec, 1000000000);
    EXPECT_TRUE(test::ReadText(target) == bytes);
    EXPECT_EQ(test::ReadText(TwinOf(target)), "older");
    // One byte more, or one byte other, is written as a change.
    for (const std::string& next : {bytes + "!", bytes.substr(0, bytes.size() - 1) + "!"}) {
        WriteByExchange(target, next);
        EXPECT_TRUE(test::ReadText(target) == next);
        // Each changed write swapped the target with its twin, so the twin holds bytes; writing
        // bytes again restores the starting state for the next pass.
        EXPECT_TRUE(test::ReadText(TwinOf(target)) == bytes);
        WriteByExchange(target, bytes);
    }
}

TEST(ReadFileBytes, ReadsWholeFilesAndReportsMissingOnes) {
    test::TempDir dir;
    const std::string big(300000, 'x');
    test::WriteText(dir / "big", big);
    test::WriteText(dir / "empty", "");
    EXPECT_EQ(ReadFileBytes(dir / "big"), big);
    EXPECT_EQ(ReadFileBytes(dir / "empty"), "");
    EXPECT_THROW(ReadFileBytes(dir / "missing"), AppError);
}

} // namespace
} // namespace zantor
