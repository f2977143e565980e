// A project file that is not well-formed XML, over every kind of fault and every project file: check
// names the file with the parser's reason, line and column as an error, and table export and build stop
// with exit code 1, writing nothing.

#include "canopen/TableRegistry.h"

#include "CliSupport.h"
#include "NotWellFormed.h"
#include "TableSamples.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// Every file of the project with its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? ReadText(entry.path()) : "/";
    return files;
}

struct Target {
    std::string file;
    std::string text;    // with the place on its second line
    std::string command; // the command that reads it and must stop
};

std::vector<Target> Targets() {
    std::vector<Target> targets = {
        {"CanCanCobID.xml",
         "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"1\" Mod_CobID=\"2\" Desc=\"a\"/>\n"
         "<row Orig_CobID=\"3\" Mod_CobID=\"4\" Desc=\"PLACE\"/></Can0_to_Can1><Can1_to_Can0/></CanCanCobID>",
         "build --project P --device 0"},
        {"pargen.xml",
         "<ParametriGenerali><Boud0>5</Boud0>\n<Boud1 "
         "note=\"PLACE\">5</Boud1><Type>0</Type><Positive>1</Positive>"
         "<Baud_Dip_C0>0</Baud_Dip_C0><Baud_Dip_C1>0</Baud_Dip_C1></ParametriGenerali>",
         "build --project P --device 0"},
    };
    for (const zantor::canopen::TableKind& kind : zantor::canopen::Tables()) {
        const TableSample& sample = Sample(kind.name);
        targets.push_back({kind.fileName,
                           Rooted(sample, sample.row(0, "a") + "/>\n" + sample.row(1, kPlace) + "/>"),
                           "table export --project P --table " + std::string(kind.name)});
    }
    return targets;
}

TEST(CliNotWellFormed, CheckNamesTheFileAndTheCommandsThatReadItStop) {
    for (const Target& target : Targets()) {
        for (const NotWellFormed& bad : NotWellFormedKinds()) {
            SCOPED_TRACE(target.file + ", " + bad.name);
            TempDir dir;
            CopySampleProject(dir);
            const std::string faulty = bad.make(target.text);
            WriteText(dir / "P" / target.file, faulty);
            const std::string error =
                "Error in reading file \"P/" + target.file + "\". " + bad.Expected(faulty);

            const RunResult check = RunCli(dir, "check --project P");
            EXPECT_EQ(check.exitCode, 1);
            EXPECT_NE(check.out.find("error: " + error), std::string::npos) << check.out;

            const auto before = Snapshot(dir / "P");
            const RunResult run = RunCli(dir, target.command);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
            EXPECT_EQ(Snapshot(dir / "P"), before) << "something was written";
        }
    }
}

} // namespace
