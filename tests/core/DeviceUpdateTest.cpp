// An update builds the image, patches the firmware in memory and only then writes the device's files
// and the new firmware as one set: whatever stops or fails it, every file is the old one.

#include "image/DeviceUpdate.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

// Folder of the test fixtures: the firmware template, its expected patched output and the can20b
// project.
const fs::path kFixtures = ZANTOR_FIXTURES;
// The six files a device build writes into bin; each case checks them all.
const char* const kDeviceFiles[] = {"bank1.bin", "bank2.bin", "bank3.bin",
                                    "bank4.bin", "bank5.bin", "bankg.c"};

TEST(BuildDeviceAndFirmware, WritesTheWholeSetOrNothing) {
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> prepare;
        bool written;
        std::string stopMessage; // empty: not stopped
        std::string error;       // an AppError's text holds this; empty: none
    };
    const std::string golden = ReadText(kFixtures / "firmware/golden_New_can20b.sx");
    const std::string templateText = ReadText(kFixtures / "firmware/golden_template.sx");
    // A stopped outcome with its message comes from a template that is missing, not a regular
    // file, cut short or without an S9 end record. Write failures on the outputs surface as
    // AppError instead, and in both kinds the earlier files stay.
    const Case cases[] = {
        {"complete", {}, true, "", ""},
        {"template without end record",
         [](const test::TempDir& d) { WriteText(d / "T.sx", "S0030000FC\r\n"); }, false,
         "has no S9 end record", ""},
        {"template cut short",
         [&](const test::TempDir& d) {
             WriteText(d / "T.sx", templateText.substr(0, templateText.size() - 20));
         },
         false, "has a broken record on line", ""},
        {"no template", [](const test::TempDir& d) { fs::remove(d / "T.sx"); }, false,
         "File *.Sx Not Found,Abort Procedure", ""},
#ifndef _WIN32 // no named pipes in a folder
        {"template a pipe",
         [](const test::TempDir& d) {
             fs::remove(d / "T.sx");
             ::mkfifo((d / "T.sx").c_str(), 0644);
         },
         false, "T.sx\" is not a regular file,Abort Procedure", ""},
#endif
        // Made as a new project makes it.
        {"no bin folder", [](const test::TempDir& d) { fs::remove_all(d / "P/bin"); }, true, "", ""},
        {"firmware write-protected",
         [](const test::TempDir& d) { fs::permissions(d / "P/New_T.sx", fs::perms::owner_read); }, false, "",
         "P/New_T.sx\". It is read-only: it is write-protected."},
        {"a bank file write-protected",
         [](const test::TempDir& d) { fs::permissions(d / "P/bin/bank3.bin", fs::perms::owner_read); }, false,
         "", "bin/bank3.bin\". It is read-only: it is write-protected."},
        {"a folder at the last bank file",
         [](const test::TempDir& d) {
             fs::remove(d / "P/bin/bank5.bin");
             fs::create_directory(d / "P/bin/bank5.bin");
         },
         false, "", "bin/bank5.bin\". Is a directory"},
#ifndef _WIN32
        {"a pipe at the first bank file",
         [](const test::TempDir& d) {
             fs::remove(d / "P/bin/bank1.bin");
             ::mkfifo((d / "P/bin/bank1.bin").c_str(), 0644);
         },
         false, "", "bin/bank1.bin\". Not a regular file"},
        {"a pipe at the new firmware",
         [](const test::TempDir& d) {
             fs::remove(d / "P/New_T.sx");
             ::mkfifo((d / "P/New_T.sx").c_str(), 0644);
         },
         false, "", "P/New_T.sx\". Not a regular file"},
#endif
        {"twins of an earlier version",
         [](const test::TempDir& d) {
             // Leftover dot-prefixed twins in both folders must neither stop the update nor
             // survive it.
             for (const char* name : {"P/bin/.bank1.bin.twin", "P/bin/.bankg.c.twin", "P/.New_T.sx.twin"})
                 WriteText(d / name, "twin");
         },
         true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Every output starts as the text 'earlier', so a partly written set would show up as a
        // mix.
        for (const char* name : kDeviceFiles)
            WriteText(dir / "P/bin" / name, "earlier");
        WriteText(dir / "P/New_T.sx", "earlier");
        fs::copy_file(kFixtures / "firmware/golden_template.sx", dir / "T.sx");
        // Each case changes the prepared folder after the template copy, so it can remove or
        // replace any of these files.
        if (c.prepare) c.prepare(dir);
        const fs::path project = kFixtures / "image/can20b";
        // Template path, bin folder, project folder and the file name of the patched firmware.
        const PatcherValues values{dir / "T.sx", dir / "P/bin", dir / "P", "New_T.sx"};
        BankSet set;
        FirmwareOutcome outcome;
        std::string error;
        try {
            // Built for device 0 from the can20b fixture, whose own bank files are the expected
            // output.
            outcome = BuildDeviceAndFirmware(set, project / "pargen.xml", project / "CanCanCobID.xml", values,
                                             BanksTakingPart(2), Device::Of(0));
        } catch (const AppError& e) {
            error = e.what();
        }
        if (c.error.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // An empty stopMessage also passes the next check, since find of an empty string returns
        // 0.
        EXPECT_EQ(outcome.stopped, !c.stopMessage.empty());
        EXPECT_NE(outcome.message.find(c.stopMessage), std::string::npos) << outcome.message;
        for (const char* name : kDeviceFiles) {
            const fs::path file = dir / "P/bin" / name;
            // Paths the case turned into a directory or pipe, or removed, are skipped.
            if (!fs::is_regular_file(file)) continue;
            // Either every bank file matches the fixture or every one still reads 'earlier'.
            EXPECT_EQ(ReadText(file), c.written ? ReadText(project / name) : "earlier") << name;
        }
        if (fs::is_regular_file(dir / "P/New_T.sx")) {
            // When written, the new firmware must equal the golden patched file.
            EXPECT_TRUE(ReadText(dir / "P/New_T.sx") == (c.written ? golden : "earlier"));
        }
        // Nothing but the set's own files is left.
        for (const fs::path& folder : {dir / "P", dir / "P/bin"}) {
            if (!fs::is_directory(folder)) continue;
            for (const auto& entry : fs::directory_iterator(folder)) {
                // No dot-prefixed name may remain in either folder, including the planted twins.
                EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
            }
        }
    }
}

} // namespace
} // namespace zantor
