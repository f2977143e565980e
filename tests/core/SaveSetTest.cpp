// The save set: every file of a set is the old one or the new one, whatever stands at its name; the
// files a user keeps are saved through their links, the files the program makes never.

#include "platform/SaveSet.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/NativeFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using test::Listing;
using test::ReadText;
using test::WriteText;

// Keeps only the permission bits, masked with perms::mask. A file set to 0640 therefore reads back
// as 0640 and compares directly with the octal modes the tests set.
unsigned ModeOf(const fs::path& path) {
    return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
}

// Write-protected as a user makes a file so: no write bit (on Windows, the read-only mark).
void WriteProtect(const fs::path& file) {
    // Read bits for owner, group and others alone make mode 0444, the value the refusal test
    // expects to find unchanged afterwards.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The text of the AppError the call throws; empty when it throws none.
std::string ErrorOf(const std::function<void()>& call) {
    // Only AppError is caught. Any other exception leaves the helper and fails the test instead of
    // passing as an empty text, so an empty result means the call returned normally.
    try {
        call();
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

// The shorter second text must replace the whole first one, leaving no tail of "first, longer
// text". A listing that holds only a.xml shows that no temporary file is left beside it.
TEST(WriteFileAtomic, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    WriteFileAtomic(dir / "a.xml", "first, longer text");
    WriteFileAtomic(dir / "a.xml", "second");
    EXPECT_EQ(ReadText(dir / "a.xml"), "second");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.xml"});
}

TEST(WriteFileAtomic, KeepsThePermissionBitsOfTheFileItReplaces) {
    ZANTOR_SKIP_ON_WINDOWS("Windows files have no permission bits; rights come from the folder");
    // Each mode is set on the old file before the write and must be the new file's mode after it,
    // from owner-only 0600 up to 0755.
    for (unsigned mode : {0600u, 0640u, 0664u, 0755u}) {
        SCOPED_TRACE(mode);
        test::TempDir dir;
        WriteText(dir / "pargen.xml", "old");
        fs::permissions(dir / "pargen.xml", static_cast<fs::perms>(mode));
        WriteFileAtomic(dir / "pargen.xml", "new");
        EXPECT_EQ(ReadText(dir / "pargen.xml"), "new");
        EXPECT_EQ(ModeOf(dir / "pargen.xml"), mode);
    }
}

TEST(WriteFileAtomic, RefusesAWriteProtectedFileAndLeavesItAsItWas) {
    test::TempDir dir;
    WriteText(dir / "sdo.xml", "kept");
    WriteProtect(dir / "sdo.xml");
    // The file already exists, so the message speaks of writing and not creating. The text, mode
    // 0444 and the folder listing must all be as they were before the call.
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(dir / "sdo.xml", "lost"); }),
              "Cannot write file \"" + (dir / "sdo.xml").string() +
                  "\". It is read-only: it is write-protected.");
    EXPECT_EQ(ReadText(dir / "sdo.xml"), "kept");
    EXPECT_EQ(ModeOf(dir / "sdo.xml"), 0444u);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"sdo.xml"});
}

// As the README promises: a project file kept elsewhere through a link stays there.
TEST(WriteFileAtomic, WritesThroughASymbolicLinkToTheFileItPointsTo) {
    ZANTOR_SKIP_ON_WINDOWS("a symbolic link needs a privilege on Windows that users seldom have");
    test::TempDir dir;
    WriteText(dir / "shared" / "CanCanCobID.xml", "old");
    fs::permissions(dir / "shared" / "CanCanCobID.xml", static_cast<fs::perms>(0600));
    fs::create_directories(dir / "project");
    // The link target is relative, so it resolves from the project folder to ../shared. The write
    // must follow it and leave the link itself in place.
    fs::create_symlink("../shared/CanCanCobID.xml", dir / "project" / "CanCanCobID.xml");

    WriteFileAtomic(dir / "project" / "CanCanCobID.xml", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "project" / "CanCanCobID.xml"));
    EXPECT_EQ(ReadText(dir / "shared" / "CanCanCobID.xml"), "new");
    // The target keeps its own mode 0600, and neither folder gains a temporary file.
    EXPECT_EQ(ModeOf(dir / "shared" / "CanCanCobID.xml"), 0600u);
    EXPECT_EQ(Listing(dir / "project"), std::vector<std::string>{"CanCanCobID.xml"});
    EXPECT_EQ(Listing(dir / "shared"), std::vector<std::string>{"CanCanCobID.xml"});
}

TEST(WriteFileAtomic, AMissingFolderIsReportedWithThePath) {
    test::TempDir dir;
    // A folder that does not exist gives the "create" form of the message, with the system's
    // reason after the path.
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(dir / "gone" / "a.xml", "x"); }),
              "Cannot create file \"" + (dir / "gone" / "a.xml").string() + "\". No such file or directory");
}

TEST(SaveSet, WritesRunsOneAfterTheOther) {
    test::TempDir dir;
    const std::string big(100000, 'b');
    SaveSet save;
    // The pieces are written in order with nothing between them, and the empty piece adds nothing.
    // The file then holds S0, the 100000 b's, CR LF and S9.
    save.Add(dir / "out.sx", std::vector<std::string_view>{"S0", "", big, "\r\n", "S9"});
    save.Commit();
    // Compared through EXPECT_TRUE, so a failure does not print both 100000-byte texts.
    EXPECT_TRUE(ReadText(dir / "out.sx") == "S0" + big + "\r\nS9");
}

// Whatever stands at one name of a set, a refusal or a failed write leaves every file as it was, and
// the text names the file.
TEST(SaveSet, ARefusedFileLeavesEveryFileOfTheSetAsItWas) {
    // Each case plants something at bank2.bin's name, saves with the given kind, and expects the
    // message to end with reason.
    struct Case {
        const char* name;
        std::function<void(const fs::path& second)> plant;
        SaveKind kind;
        std::string reason;
    } cases[] = {
        // A file that is there is not "created": its own words say it is read-only.
        {"write-protected", [](const fs::path& f) { WriteProtect(f); }, SaveKind::Kept,
         "It is read-only: it is write-protected."},
        {"write-protected, generated", [](const fs::path& f) { WriteProtect(f); },
         SaveKind::Generated, "It is read-only: it is write-protected."},
        {"a folder",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         SaveKind::Generated, "Is a directory"},
        {"a folder, kept",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         SaveKind::Kept, "Is a directory"},
#ifndef _WIN32 // no named pipes in a folder
        {"a pipe",
         [](const fs::path& f) {
             fs::remove(f);
             ::mkfifo(f.c_str(), 0644);
         },
         SaveKind::Generated, "Not a regular file"},
        {"a pipe, kept",
         [](const fs::path& f) {
             fs::remove(f);
             ::mkfifo(f.c_str(), 0644);
         },
         SaveKind::Kept, "Not a regular file"},
        {"a link to a pipe, kept",
         [](const fs::path& f) {
             fs::remove(f);
             ::mkfifo((f.parent_path() / "fifo").c_str(), 0644);
             // The link's target, fifo, lies beside it. A kept file is saved through its link, so
             // the save meets the pipe and refuses.
             fs::create_symlink("fifo", f);
         },
         SaveKind::Kept, "Not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::vector<std::string> names = {"bank1.bin", "bank2.bin", "bank3.bin"};
        for (const std::string& name : names)
            WriteText(dir / "P" / name, "old " + name);
        // Only the middle of the three files is planted, so the set has one file before the
        // refused one and one after it.
        c.plant(dir / "P/bank2.bin");
        // Taken after planting, so the folder, pipe or pipe link counts as part of what must stand
        // unchanged.
        const std::vector<std::string> before = Listing(dir / "P");
        const auto save = [&] {
            SaveSet set(dir / "P");
            for (const std::string& name : names)
                set.Add(dir / "P" / name, "new " + name, c.kind);
            set.Commit();
        };
        // A starts-with test. A write-protected regular file already exists, so its message begins
        // "Cannot write file", while a folder or pipe at the name gives "Cannot create file".
        const bool exists = c.reason.rfind("It is read-only", 0) == 0;
        EXPECT_EQ(ErrorOf(save), std::string(exists ? "Cannot write file \"" : "Cannot create file \"") +
                                     (dir / "P/bank2.bin").string() + "\". " + c.reason);
        // bank1.bin comes before the refused file and bank3.bin after it. Both keep their old
        // text, so no file of the set is replaced when one of them is refused.
        EXPECT_EQ(ReadText(dir / "P/bank1.bin"), "old bank1.bin");
        EXPECT_EQ(ReadText(dir / "P/bank3.bin"), "old bank3.bin");
        EXPECT_EQ(Listing(dir / "P"), before) << "nothing is left beside the files";
    }
}

// The files the program makes from others stay in the project and never reach another file through a
// link: a link at their name is replaced by the file itself.
TEST(SaveSet, AGeneratedFileNeverWritesThroughALinkNorOutsideItsProjectNorOverAnInput) {
    ZANTOR_SKIP_ON_WINDOWS("a symbolic link needs a privilege on Windows that users seldom have");
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> plant;
        std::string error; // empty: saved
    } cases[] = {
        {"a link to a file elsewhere",
         [](const test::TempDir& d) { fs::create_symlink(d / "elsewhere/other.bin", d / "P/bin/bank3.bin"); },
         ""},
        {"a link to the template",
         [](const test::TempDir& d) { fs::create_symlink("../../MASTER/T.sx", d / "P/bin/bank3.bin"); }, ""},
        {"a dangling link",
         [](const test::TempDir& d) { fs::create_symlink(d / "gone.bin", d / "P/bin/bank3.bin"); }, ""},
        {"the bin folder a link out of the project",
         [](const test::TempDir& d) {
             // The whole bin folder becomes a link to elsewhere, so the generated file's path
             // leads out of P; this is the one case expected to be refused.
             fs::remove_all(d / "P/bin");
             fs::create_directory_symlink(d / "elsewhere", d / "P/bin");
         },
         "It would lie in \"%E\", outside the project folder \"%P\", because a folder on its way is a link."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir / "P/bin");
        WriteText(dir / "elsewhere/other.bin", "other");
        WriteText(dir / "MASTER/T.sx", "template");
        c.plant(dir);
        const std::string bytes = "new bank";
        const auto save = [&] {
            SaveSet set(dir / "P");
            // The template is registered as an input of the set, which the link-to-template case
            // relies on to keep the generated file off it.
            set.AddInput(dir / "MASTER/T.sx");
            set.Add(dir / "P/bin/bank3.bin", bytes, SaveKind::Generated);
            set.Commit();
        };
        std::string expected;
        if (!c.error.empty()) {
            expected = "Cannot create file \"" + (dir / "P/bin/bank3.bin").string() + "\". " + c.error;
            // The placeholders take canonical paths, with every link resolved, since the refusal
            // text is expected to name the real folders.
            expected.replace(expected.find("%E"), 2, fs::canonical(dir / "elsewhere").string());
            expected.replace(expected.find("%P"), 2, fs::canonical(dir / "P").string());
        }
        EXPECT_EQ(ErrorOf(save), expected);
        // Whether the save is refused or not, the file elsewhere, the template and the elsewhere
        // listing stay as they were, so nothing was written through a link.
        EXPECT_EQ(ReadText(dir / "elsewhere/other.bin"), "other");
        EXPECT_EQ(ReadText(dir / "MASTER/T.sx"), "template");
        EXPECT_EQ(Listing(dir / "elsewhere"), std::vector<std::string>{"other.bin"});
        if (c.error.empty()) {
            // On success, the link at bank3.bin has been replaced by a regular file that holds the
            // new bytes.
            EXPECT_FALSE(fs::is_symlink(dir / "P/bin/bank3.bin"));
            EXPECT_EQ(ReadText(dir / "P/bin/bank3.bin"), bytes);
        }
    }
}

TEST(SaveSet, AGeneratedFileIsNeverPutOverTheFileItIsMadeFrom) {
    test::TempDir dir;
    WriteText(dir / "P/New_T.sx", "template");
    const auto save = [&] {
        SaveSet set(dir / "P");
        set.AddInput(dir / "P/New_T.sx");
        // This is the same path as the input just added, so the save is refused and the template
        // text stays.
        set.Add(dir / "P/New_T.sx", "firmware", SaveKind::Generated);
        set.Commit();
    };
    EXPECT_EQ(ErrorOf(save), "Cannot create file \"" + (dir / "P/New_T.sx").string() +
                                 "\". It is one of the files it is made from.");
    EXPECT_EQ(ReadText(dir / "P/New_T.sx"), "template");
}

// Temporaries of writers that were stopped are taken away by the next save of the same file, and the
// twins an earlier version kept beside each generated file too; a temporary a writer still holds stays.
TEST(SaveSet, ASaveRemovesTheLeftoversOfStoppedWritersButNotWhatAWriterHolds) {
    test::TempDir dir;
    fs::create_directories(dir / "P/bin");
    // Each name is a saved file's name after a dot, followed by .tmp and digits or by .twin, for
    // bank1.bin and bankg.c; these are expected to go.
    const std::vector<std::string> leftovers = {".bank1.bin.tmp123", ".bank1.bin.tmp9876543210",
                                                ".bank1.bin.twin", ".bankg.c.twin"};
    for (const std::string& name : leftovers)
        WriteText(dir / "P/bin" / name, "left");
    // Not ours, or another file's: kept.
    const std::vector<std::string> others = {".bank1.bin.tmp", ".bank1.bin.tmpx1", ".bank2.bin.tmp5",
                                             "notes.txt"};
    for (const std::string& name : others)
        WriteText(dir / "P/bin" / name, "other");
    native::TempFile held;
    // held keeps .bank1.bin.tmp42 open, as a running writer would. The test stops unless Create
    // gives a false value.
    ASSERT_FALSE(held.Create(dir / "P/bin/.bank1.bin.tmp42"));

    SaveSet set(dir / "P");
    set.Add(dir / "P/bin/bank1.bin", "one", SaveKind::Generated);
    set.Add(dir / "P/bin/bankg.c", "source", SaveKind::Generated);
    set.Commit();
    std::vector<std::string> expected = others;
    // Only the held temporary and the two saved files join the kept names.
    expected.insert(expected.end(), {".bank1.bin.tmp42", "bank1.bin", "bankg.c"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(dir / "P/bin"), expected);

    held.Discard();
    // Once held is discarded, the next write of bank1.bin must leave no .tmp42 behind.
    WriteFileAtomic(dir / "P/bin/bank1.bin", "two");
    EXPECT_FALSE(fs::exists(dir / "P/bin/.bank1.bin.tmp42"));
}

// A file that comes out as it already is counts as saved now, whether the difference would lie early,
// late or in its length.
TEST(SaveSet, AFileSavedAsItIsIsDatedNowAndEveryOtherIsReplaced) {
    // A 200000-byte base. Each case puts a different old text on disk and saves base over it.
    const std::string base(200000, 'a');
    std::string lateChange = base;
    // The one differing byte lies at 199990, inside the second piece written below, at offset
    // 129990 of it.
    lateChange[199990] = 'b';
    const struct {
        const char* name;
        std::string before;
    } cases[] = {{"the same bytes", base},
                 {"a change near the end", lateChange},
                 {"one byte shorter", base.substr(1)},
                 {"empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        WriteText(dir / "New_T.sx", c.before);
        // The file is dated a day back, so a save that leaves the bytes alone must still move the
        // date.
        const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
        fs::last_write_time(dir / "New_T.sx", longAgo);
        SaveSet set(dir.path());
        // Two pieces of 70000 and 130000 bytes, so the comparison with the old file runs across a
        // piece boundary.
        set.Add(dir / "New_T.sx",
                std::vector<std::string_view>{std::string_view(base).substr(0, 70000),
                                              std::string_view(base).substr(70000)},
                SaveKind::Generated);
        set.Commit();
        EXPECT_TRUE(ReadText(dir / "New_T.sx") == base);
        // A date more than 23 hours after the old one shows the file counts as saved now, even
        // when the bytes are the same.
        EXPECT_GT(fs::last_write_time(dir / "New_T.sx"), longAgo + std::chrono::hours(23));
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"New_T.sx"});
    }
}

TEST(ReadFileBytes, ReadsRegularFilesAndRefusesAnythingElseWithoutWaiting) {
    test::TempDir dir;
    // 3 * 65536 + 17 = 196625 bytes, which ends 17 bytes past a multiple of 65536. This file and
    // an empty one must both come back byte for byte.
    const std::string big(3 * 65536 + 17, 'x');
    WriteText(dir / "big", big);
    WriteText(dir / "empty", "");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
#endif
    fs::create_directory(dir / "folder");
    EXPECT_TRUE(ReadFileBytes(dir / "big") == big);
    EXPECT_EQ(ReadFileBytes(dir / "empty"), "");
    const struct {
        const char* name;
        std::string reason;
    } refused[] = {
#ifndef _WIN32
        {"fifo", "Not a regular file"},
#endif
        {"folder", "Is a directory"},
        {"missing", "No such file or directory"}};
    // Under POSIX, opening a FIFO for reading waits for a writer. Here it must fail at once
    // instead, like the folder and the absent name, each with the system's reason.
    for (const auto& r : refused)
        EXPECT_EQ(ErrorOf([&] { ReadFileBytes(dir / r.name); }),
                  "Cannot open file \"" + (dir / r.name).string() + "\". " + r.reason);
}

} // namespace
} // namespace zantor
