// An update writes the device's files and the new firmware as one set, the firmware patched from the
// image in memory; a stop of the patcher still leaves the device's files written, as when the two
// steps ran one after the other.

#include "image/DeviceUpdate.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace zantor {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

const fs::path kFixtures = ZANTOR_FIXTURES;
const char* const kDeviceFiles[] = {"bank1.bin", "bank2.bin", "bank3.bin",
                                    "bank4.bin", "bank5.bin", "bankg.c"};

TEST(UpdateDevice, WritesTheDeviceFilesAndFirmwareOrWhatTheStepsBeforeTheStopWrote) {
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&)> prepare;
        bool deviceFilesWritten;
        std::optional<std::string> firmware; // the new firmware afterwards: nullopt when it stays "earlier"
        std::string stopMessage;             // empty: not stopped
        std::string error;                   // an AppError's text holds this; empty: none
    };
    const std::string golden = ReadText(kFixtures / "firmware/golden_New_can20b.sx");
    const Case cases[] = {
        {"complete", {}, true, golden, "", ""},
        {"template without end record",
         [](const test::TempDir& d) { WriteText(d / "T.sx", "S0030000FC\r\n"); }, true, std::nullopt,
         "has no S9 end record", ""},
        {"no template", [](const test::TempDir& d) { fs::remove(d / "T.sx"); }, true, std::nullopt,
         "File *.Sx Not Found,Abort Procedure", ""},
        {"no bin folder", [](const test::TempDir& d) { fs::remove_all(d / "P/bin"); }, false, std::nullopt,
         "", "bin/bank1.bin"},
        // The device's files and the firmware go to the disk at different times, but are put in place
        // only all together.
        {"firmware write-protected",
         [](const test::TempDir& d) { fs::permissions(d / "P/New_T.sx", fs::perms::owner_read); }, false,
         std::nullopt, "", "P/New_T.sx"},
        {"a bank file write-protected",
         [](const test::TempDir& d) {
             WriteText(d / "P/bin/bank3.bin", "old");
             fs::permissions(d / "P/bin/bank3.bin", fs::perms::owner_read);
         },
         false, std::nullopt, "", "bin/bank3.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir / "P/bin");
        WriteText(dir / "P/New_T.sx", "earlier");
        fs::copy_file(kFixtures / "firmware/golden_template.sx", dir / "T.sx");
        if (c.prepare) c.prepare(dir);
        const fs::path project = kFixtures / "image/can20b";
        const PatcherValues values{dir / "T.sx", dir / "P/bin", dir / "P", "New_T.sx"};
        BankSet set;
        FirmwareOutcome outcome;
        std::string error;
        try {
            outcome = UpdateDevice(set, project / "pargen.xml", project / "CanCanCobID.xml", values,
                                   BanksTakingPart(2), Device::Of(0));
        } catch (const AppError& e) {
            error = e.what();
        }
        if (c.error.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(outcome.stopped, !c.stopMessage.empty());
        EXPECT_NE(outcome.message.find(c.stopMessage), std::string::npos) << outcome.message;
        for (const char* name : kDeviceFiles)
            EXPECT_EQ(fs::exists(dir / "P/bin" / name) &&
                          ReadText(dir / "P/bin" / name) == ReadText(project / name),
                      c.deviceFilesWritten)
                << name;
        EXPECT_TRUE(ReadText(dir / "P/New_T.sx") == c.firmware.value_or("earlier"));
    }
}

} // namespace
} // namespace zantor
