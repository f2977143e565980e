#include "platform/AtomicFile.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zantor {
namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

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

    ASSERT_EQ(::chmod((dir / "bank2.bin").c_str(), 0644), 0);
    WriteFilesAtomic(files);
    EXPECT_EQ(test::ReadText(dir / "bank3.bin"), "new 3");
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
