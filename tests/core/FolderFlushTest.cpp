// A save is durable only once the folder holding the new names is flushed too. The POSIX save set's
// calls to the system are recorded here by taking the place of rename, fsync and fdatasync in this
// program (the core library is linked in statically, so its calls land here first), and a rename can be
// made to fail. A set of files is flushed on several threads, so the record is kept under a lock.

#include "image/DeviceUpdate.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/SaveSet.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace {

bool recording = false;
// A rename onto this path fails as a full disk would make it.
std::string failingRename;
std::mutex callsLock;
std::vector<std::string> calls;

void Note(std::string call) {
    if (!recording) return;
    const std::lock_guard<std::mutex> lock(callsLock);
    calls.push_back(std::move(call));
}

std::string PathOf(int fd) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, std::size_t(n)) : "?";
}

template <class F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    Note(std::string("rename ") + to);
    if (to == failingRename) {
        errno = ENOSPC;
        return -1;
    }
    return next(from, to);
}

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    Note("fsync " + PathOf(fd));
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    Note("fdatasync");
    return next(fd);
}

namespace zantor {
namespace {

namespace fs = std::filesystem;

// The calls a command made, the folder paths as the system names them. The folders of a set are flushed
// side by side, so their order among themselves is not kept.
std::vector<std::string> Record(const std::function<void()>& command) {
    calls.clear();
    recording = true;
    command();
    recording = false;
    auto folders = std::find_if(calls.begin(), calls.end(),
                                [](const std::string& c) { return c.rfind("fsync ", 0) == 0; });
    std::sort(folders, calls.end());
    return calls;
}

TEST(FolderFlush, EveryWriteFlushesItsFoldersOnceAfterItsRenames) {
    test::TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const std::string a = fs::canonical(dir / "a").string(), b = fs::canonical(dir / "b").string();
    const std::string one = "1", two = "2";
    struct Case {
        const char* name;
        std::function<void()> write;
        std::vector<std::string> calls;
    } const cases[] = {
        {"one file",
         [&] { WriteFileAtomic(dir / "a/x.xml", one); },
         {"fdatasync", "rename " + (dir / "a/x.xml").string(), "fsync " + a}},
        {"a set over two folders",
         [&] {
             SaveSet set;
             set.Add(dir / "a/1.bin", one);
             set.Add(dir / "b/2.bin", std::vector<std::string_view>{one, two});
             set.Add(dir / "a/3.bin", one);
             set.Commit();
         },
         {"fdatasync", "fdatasync", "fdatasync", "rename " + (dir / "a/1.bin").string(),
          "rename " + (dir / "b/2.bin").string(), "rename " + (dir / "a/3.bin").string(), "fsync " + a,
          "fsync " + b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Record(c.write), c.calls);
    }
}

TEST(FolderFlush, ADeviceBuildFlushesTheBinFolderOnceAfterAllSixFiles) {
    test::TempDir dir;
    const fs::path fixture = fs::path(ZANTOR_FIXTURES) / "image/can20b";
    fs::create_directories(dir / "bin");
    BankSet set;
    const std::vector<std::string> made = Record([&] {
        BuildDeviceFiles(set, fixture / "pargen.xml", fixture / "CanCanCobID.xml", dir / "bin",
                         Device::Of(0));
    });
    ASSERT_EQ(made.size(), 6u + 6u + 1u);
    EXPECT_EQ(made.back(), "fsync " + fs::canonical(dir / "bin").string());
    for (std::size_t i = 6; i < 12; ++i)
        EXPECT_EQ(made[i].rfind("rename ", 0), 0u) << made[i];
}

TEST(FolderFlush, AnUpdateIsOneSetFlushingBothFoldersOnceAtTheEnd) {
    test::TempDir dir;
    const fs::path fixture = fs::path(ZANTOR_FIXTURES) / "image/can20b";
    fs::create_directories(dir / "P/bin");
    fs::copy_file(fs::path(ZANTOR_FIXTURES) / "firmware/golden_template.sx", dir / "T.sx");
    fs::copy_file(fixture / "pargen.xml", dir / "pargen.xml");
    const PatcherValues values{dir / "T.sx", dir / "P/bin", dir / "P", "New_T.sx"};
    const std::string outputs[] = {"bin/bank1.bin", "bin/bank2.bin", "bin/bank3.bin", "bin/bank4.bin",
                                   "bin/bank5.bin", "bin/bankg.c",   "New_T.sx"};
    const std::string project = fs::canonical(dir / "P").string();
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> replaced; // of the outputs
    } const cases[] = {
        {"the first update makes every file", [] {}, {std::begin(outputs), std::end(outputs)}},
        // A file that comes out as it is stays, and is flushed all the same.
        {"the same again replaces none", [] {}, {}},
        {"another baud rate changes bank 1, bankg.c and the firmware",
         [&] {
             std::string text = test::ReadText(dir / "pargen.xml");
             text.replace(text.find("<Boud0>6<"), 9, "<Boud0>2<");
             test::WriteText(dir / "pargen.xml", text);
         },
         {"bin/bank1.bin", "bin/bankg.c", "New_T.sx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        std::vector<std::string> expected(std::size(outputs), "fdatasync");
        for (const std::string& name : c.replaced)
            expected.push_back("rename " + project + "/" + name);
        expected.push_back("fsync " + project);
        expected.push_back("fsync " + project + "/bin");
        EXPECT_EQ(Record([&] {
                      BankSet set;
                      BuildDeviceAndFirmware(set, dir / "pargen.xml", fixture / "CanCanCobID.xml", values,
                                             BanksTakingPart(2), Device::Of(0));
                  }),
                  expected);
    }
}

// Every target is checked first, so only a fault of the system itself can stop a set part way; the text
// then says which files were replaced already.
TEST(FolderFlush, ARenameFailingPartWayNamesWhatWasReplaced) {
    test::TempDir dir;
    for (const char* name : {"1.bin", "2.bin", "3.bin"})
        test::WriteText(dir / name, "old");
    failingRename = (dir / "3.bin").string();
    std::string error;
    try {
        SaveSet set;
        for (const char* name : {"1.bin", "2.bin", "3.bin"})
            set.Add(dir / name, "new");
        set.Commit();
    } catch (const AppError& e) {
        error = e.what();
    }
    failingRename.clear();
    EXPECT_EQ(error, "Cannot create file \"" + (dir / "3.bin").string() +
                         "\". No space left on device. Already replaced: \"" + (dir / "1.bin").string() +
                         "\", \"" + (dir / "2.bin").string() + "\"; the other files are as they were.");
    EXPECT_EQ(test::ReadText(dir / "3.bin"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << "the temporaries not put in place are removed";
}

} // namespace
} // namespace zantor
