// No lost data: a writer killed at any moment while it saves, or whose write fails part way, leaves
// each file it writes with exactly its old content or exactly its new one.

#include "canopen/EditorBase.h"
#include "canopen/TableRegistry.h"
#include "cobid/CobIdForm.h"
#include "firmware/FirmwarePatcher.h"
#include "image/BankSource.h"
#include "image/DeviceImage.h"
#include "image/DeviceUpdate.h"
#include "platform/AppError.h"
#include "settings/CommunicationForm.h"
#include "tools/XmlToolForm.h"
#include "workspace/Workspace.h"

#include "TableSamples.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zantor {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

const fs::path kFixtures = ZANTOR_FIXTURES;

// A project folder P the writers save into, with the ports of its forms.
struct Project {
    test::TempDir dir;
    Workspace workspace;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;

    Project() {
        fs::create_directories(dir / "P/bin");
        workspace.OpenFolder((dir / "P").string());
    }
};

// One kind of file the program saves: which files, and the save of version 0 or 1 of their content.
struct Writer {
    std::string name;
    std::vector<std::string> files; // in P
    std::function<void(Project&, int version)> save;
};

// A table editor's save, or its export, of the content it loaded from a folder beside the project: the
// sample of its file, of 3 rows in version 0 and 400 in version 1, with the sample's neighbour files.
// The sources are written once, before any write is made to fail.
Writer TableWriter(const canopen::TableKind& kind, bool exported) {
    const test::TableSample* sample = &test::Sample(kind.name);
    const std::string file = exported ? std::string(kind.name) + ".csv" : std::string(kind.fileName);
    return {exported ? file + " export" : file, {file}, [&kind, sample, exported](Project& p, int version) {
                const fs::path source = p.dir / ((exported ? "csv" : "source") + std::to_string(version));
                if (!fs::exists(source / kind.fileName)) {
                    for (const auto& [name, content] : sample->neighbours)
                        WriteText(source / name, content);
                    WriteText(source / kind.fileName, test::SampleFile(*sample, version == 0 ? 3 : 400));
                }
                const std::unique_ptr<canopen::EditorBase> form =
                    kind.makeForm(p.workspace, p.prompter, p.chooser);
                p.workspace.OpenFolder(source.string());
                form->Load();
                p.workspace.OpenFolder((p.dir / "P").string());
                if (exported)
                    form->Export();
                else if (!form->Save())
                    throw AppError("the table was not saved");
            }};
}

std::string Repeated(int count, const std::function<std::string(int)>& row) {
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += row(i);
    return rows;
}

// Version 1 of each file differs from version 0, and is mostly several times its size; every table of
// the registry is saved and exported.
std::vector<Writer> Writers() {
    const auto rows = [](int version) { return version == 0 ? 3 : 400; };
    std::vector<Writer> writers = {
        {"pargen.xml",
         {"pargen.xml"},
         [](Project& p, int version) {
             CommunicationForm form(p.workspace, p.prompter);
             form.values.boud0 = version == 0 ? 3 : 7;
             form.values.type = version;
             form.Confirm();
         }},
        {"CanCanCobID.xml",
         {"CanCanCobID.xml"},
         [](Project& p, int version) {
             p.workspace.SetCommunication(version, p.workspace.Positive());
             CobIdForm form(p.workspace, p.prompter, p.chooser);
             form.FormShow();
             form.table(0).Put(0, 3, version == 0 ? "old" : "new");
             form.SaveTables();
         }},
        {"the settings file",
         {"Zantor_V2ODARIR.ini"},
         [](Project& p, int version) {
             WriteLastProjectName(p.dir / "P/Zantor_V2ODARIR.ini",
                                  version == 0 ? "/Plant1" : "/" + std::string(2000, 'p'));
         }},
        {"the bank files",
         {"bin/bank1.bin", "bin/bank2.bin", "bin/bank3.bin", "bin/bank4.bin", "bin/bank5.bin"},
         [](Project& p, int version) {
             BankSet set;
             for (BankImage& bank : set.banks)
                 bank.fill(static_cast<std::uint8_t>(version == 0 ? 0x11 : 0xEE));
             WriteBankFiles(set, p.dir / "P/bin");
         }},
        {"bankg.c",
         {"bin/bankg.c"},
         [](Project& p, int version) {
             BankSet set;
             set.banks[0].fill(static_cast<std::uint8_t>(version == 0 ? 0x11 : 0xEE));
             WriteBankSource(set, p.dir / "P/bin");
         }},
        {"the new firmware",
         {"New_T.sx"},
         [](Project& p, int version) {
             const fs::path bin = p.dir / ("firmware-bin");
             if (!fs::exists(bin)) {
                 fs::create_directories(bin);
                 fs::copy_file(kFixtures / "firmware/golden_bank1.bin", bin / "bank1.bin");
                 fs::copy_file(kFixtures / "firmware/golden_bank2.bin", bin / "bank2.bin");
                 std::string extended = ReadText(kFixtures / "firmware/golden_template.sx");
                 const std::size_t end = extended.rfind("S9");
                 for (int i = 0; i < 4000; ++i)
                     extended.insert(end, "S21400000000000000000000000000000000000000EB\r\n");
                 WriteText(p.dir / "T1.sx", extended);
                 fs::copy_file(kFixtures / "firmware/golden_template.sx", p.dir / "T0.sx");
             }
             const PatcherValues values{p.dir / ("T" + std::to_string(version) + ".sx"), bin, p.dir / "P",
                                        "New_T.sx"};
             if (!FirmwarePatcher().BuildFirmwareFile(values, BanksTakingPart(2)).Complete())
                 throw AppError("the firmware was not built");
         }},
        {"a device update",
         {"bin/bank1.bin", "bin/bank2.bin", "bin/bank3.bin", "bin/bank4.bin", "bin/bank5.bin", "bin/bankg.c",
          "New_T.sx"},
         [](Project& p, int version) {
             if (!fs::exists(p.dir / "T.sx"))
                 fs::copy_file(kFixtures / "firmware/golden_template.sx", p.dir / "T.sx");
             const fs::path source = kFixtures / "image" / (version == 0 ? "can20a_positive0" : "can20b");
             const PatcherValues values{p.dir / "T.sx", p.dir / "P/bin", p.dir / "P", "New_T.sx"};
             BankSet set;
             if (!BuildDeviceAndFirmware(set, source / "pargen.xml", source / "CanCanCobID.xml", values,
                                         BanksTakingPart(2), Device::Of(0))
                      .Complete())
                 throw AppError("the update was not done");
         }},
        {"the XML tool's file",
         {"tool.xml"},
         [=](Project& p, int version) {
             const fs::path source = p.dir / ("tool" + std::to_string(version)) / "tool.xml";
             if (!fs::exists(source))
                 WriteText(source, "<t>" + Repeated(rows(version), [](int i) {
                                       return "<e a=\"" + std::to_string(i) + "\">text</e>";
                                   }) + "</t>");
             XmlToolForm form(p.workspace, p.prompter, p.chooser);
             form.Load(source);
             if (!form.Write()) throw AppError("the XML tool did not write");
         }},
    };
    for (const canopen::TableKind& kind : canopen::Tables()) {
        writers.push_back(TableWriter(kind, false));
        writers.push_back(TableWriter(kind, true));
    }
    return writers;
}

std::vector<std::string> Contents(const Project& p, const Writer& writer) {
    std::vector<std::string> contents;
    for (const std::string& file : writer.files)
        contents.push_back(ReadText(p.dir / "P" / file));
    return contents;
}

// Runs work in a child process and returns how it ended: its exit code, or 128 + the signal.
int InChild(const std::function<int()>& work, const std::function<void(pid_t)>& meanwhile = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 3;
        try {
            code = work();
        } catch (...) {
        }
        ::_exit(code);
    }
    if (meanwhile) meanwhile(pid);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(InterruptedWrite, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    std::mt19937 random(2024);
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        Project p;
        writer.save(p, 1);
        const std::vector<std::string> newer = Contents(p, writer);
        const auto start = std::chrono::steady_clock::now();
        writer.save(p, 0);
        const auto once = std::chrono::steady_clock::now() - start;
        const std::vector<std::string> older = Contents(p, writer);
        ASSERT_NE(older, newer);

        // The kills fall anywhere within a few saves, mostly inside one.
        const auto longest =
            std::chrono::duration_cast<std::chrono::microseconds>(once * 4) + std::chrono::microseconds(200);
        int killedWhileWriting = 0;
        for (int kill = 0; kill < 25; ++kill) {
            const auto delay = std::chrono::microseconds(random() % longest.count());
            const int ended = InChild(
                [&] {
                    for (;;) {
                        writer.save(p, 1);
                        writer.save(p, 0);
                    }
                    return 0;
                },
                [&](pid_t pid) {
                    std::this_thread::sleep_for(delay);
                    ::kill(pid, SIGKILL);
                });
            if (ended == 128 + SIGKILL) ++killedWhileWriting;
            const std::vector<std::string> now = Contents(p, writer);
            for (std::size_t f = 0; f < now.size(); ++f)
                EXPECT_TRUE(now[f] == older[f] || now[f] == newer[f])
                    << writer.files[f] << " holds " << now[f].size() << " bytes after a kill at "
                    << delay.count() << " us";
        }
        EXPECT_EQ(killedWhileWriting, 25) << "the writer ended before it was killed";
        // The temporaries the killed writers left are taken away by the next save.
        writer.save(p, 1);
        for (const auto& entry : fs::recursive_directory_iterator(p.dir / "P"))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST(InterruptedWrite, AWriteThatFailsPartWayLeavesTheOldFile) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        Project p;
        writer.save(p, 1);
        const std::vector<std::string> newer = Contents(p, writer);
        writer.save(p, 0);
        const std::vector<std::string> older = Contents(p, writer);
        // No byte may be written past the first of a file: every write fails part way (EFBIG), also one
        // that rewrites a file in place only where it changed.
        const int ended = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1, 1};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
            std::string text;
            try {
                writer.save(p, 1);
            } catch (const AppError& e) {
                text = e.what();
            }
            // Some writers report the failure themselves, and say they did not write.
            for (const std::string& error : p.prompter.errors)
                text += error;
            if (text.empty()) return 1;
            return text.find("Cannot create file \"") != std::string::npos &&
                           text.find("File too large") != std::string::npos
                       ? 0
                       : 4;
        });
        EXPECT_EQ(ended, 0) << "0: refused naming the file; 1: written; 4: another message";
        EXPECT_EQ(Contents(p, writer), older);
        // Nothing is left beside the files: the failed write took its temporary file away.
        for (const auto& entry : fs::recursive_directory_iterator(p.dir / "P"))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace zantor
