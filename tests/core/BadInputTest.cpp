// Every reader fed broken and extreme files through its form: each ends with the form's message (or
// error) naming the file, or takes the file whole; none crashes, hangs or writes where it must not.

#include "canopen/EditorBase.h"
#include "canopen/SdoForm.h"
#include "canopen/TableRegistry.h"
#include "cobid/CobIdForm.h"
#include "firmware/FirmwarePatcher.h"
#include "image/BankSource.h"
#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "settings/CommunicationForm.h"
#include "tools/HelpForm.h"
#include "tools/SelectStringForm.h"
#include "tools/XmlToolForm.h"
#include "workspace/Workspace.h"

#include "TableSamples.h"
#include "TestSupport.h"
#include "WorkbookSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

const fs::path kFixtures = ZANTOR_FIXTURES;
constexpr std::size_t kManyRows = 100000;
constexpr std::size_t kDepth = 1000000;
const std::string kHugeText(8u << 20, 'h');

// Elements nested this deep, as a hand-edited or hostile file may hold them.
std::string Nested(std::size_t depth) {
    std::string text;
    text.reserve(depth * 7);
    for (std::size_t i = 0; i < depth; ++i)
        text += "<a>";
    for (std::size_t i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

std::string Garbage(unsigned seed, std::size_t size) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The text as UTF-16, little end first, after a byte-order mark; the text is ASCII.
std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

bool Names(const std::vector<std::string>& texts, const std::string& name) {
    for (const std::string& text : texts)
        if (text.find(name) != std::string::npos) return true;
    return false;
}

// A project folder with the ports of its forms.
struct Project {
    test::TempDir dir;
    Workspace workspace;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;

    Project() {
        workspace.OpenFolder((dir / "P").string());
        fs::create_directories(dir / "P/bin");
    }
    fs::path File(const std::string& name) const { return dir / "P" / name; }
};

// What a reader made of its file: the texts the user was shown, and how many entries it took.
struct Reading {
    std::vector<std::string> shown;
    std::size_t entries = 0;
};

std::size_t FilledRows(const grid::Table& table) {
    std::size_t filled = 0;
    for (std::size_t r = 0; r < table.RowCount(); ++r)
        filled += table.RowIsEmpty(r) ? 0 : 1;
    return filled;
}

// One project-file reader: the file, a good file of n entries each carrying a free text and the first
// one holding `inner` inside it, and the reading through the form.
struct Reader {
    const char* name;
    const char* file;
    std::function<std::string(std::size_t n, const std::string& text, const std::string& inner)> make;
    std::function<Reading(Project&)> read;
    std::size_t depth = kDepth; // of the nested elements in a deeply nested file
};

std::string Rows(std::size_t n, const std::function<std::string(std::size_t i)>& start,
                 const std::string& inner) {
    std::string rows;
    for (std::size_t i = 0; i < n; ++i)
        rows += start(i) + ">" + (i == 0 ? inner : "") + "</row>";
    return rows;
}

// Each CANopen table's editor, over the sample of its file and the neighbour files of the sample.
Reader TableReader(const canopen::TableKind& kind) {
    const test::TableSample* sample = &test::Sample(kind.name);
    return {kind.name, kind.fileName,
            [sample](std::size_t n, const std::string& text, const std::string& inner) {
                return test::SampleFile(*sample, n, text, inner);
            },
            [&kind, sample](Project& p) {
                for (const auto& [file, content] : sample->neighbours)
                    WriteText(p.File(file), content);
                const std::unique_ptr<canopen::EditorBase> form =
                    kind.makeForm(p.workspace, p.prompter, p.chooser);
                form->Load();
                return Reading{p.prompter.all, form->EntryCount()};
            }};
}

// The readers of the files that are no CANopen table.
const std::vector<Reader>& OtherReaders() {
    static const std::vector<Reader> readers = {
        {"pargen", "pargen.xml",
         [](std::size_t n, const std::string& text, const std::string& inner) {
             const char* names[] = {"Boud0", "Boud1", "Type", "Positive", "Baud_Dip_C0", "Baud_Dip_C1"};
             const char* values[] = {"6", "4", "1", "1", "0", "1"};
             std::string s = "<ParametriGenerali>";
             for (std::size_t i = 0; i < n; ++i) {
                 const std::string name = i < 6 ? names[i] : "Extra";
                 s += "<" + name + " note=\"" + text + "\">" + (i < 6 ? values[i] : "") +
                      (i == 0 ? inner : "") + "</" + name + ">";
             }
             return s + "</ParametriGenerali>";
         },
         [](Project& p) {
             CommunicationForm form(p.workspace, p.prompter);
             form.Load();
             const CommunicationSettings written{6, 4, 1, true, false, true};
             return Reading{p.prompter.all, form.values == written ? 6u : 0u};
         }},
        {"CanCanCobID", "CanCanCobID.xml",
         [](std::size_t n, const std::string& text, const std::string& inner) {
             return "<CanCanCobID><Can0_to_Can1>" +
                    Rows(
                        n,
                        [&](std::size_t i) {
                            return "<row Orig_CobID=\"" + std::to_string(i + 1) +
                                   "\" Mod_CobID=\"\" Desc=\"" + text + "\"";
                        },
                        inner) +
                    "</Can0_to_Can1><Can1_to_Can0/></CanCanCobID>";
         },
         [](Project& p) {
             p.workspace.SetCommunication(1, p.workspace.Positive());
             CobIdForm form(p.workspace, p.prompter, p.chooser);
             form.FormShow();
             return Reading{p.prompter.all, FilledRows(form.table(0))};
         }},
        {"strings file", "strings.xml",
         [](std::size_t n, const std::string& text, const std::string& inner) {
             std::string s = "<strings>";
             for (std::size_t i = 0; i < n; ++i)
                 s += "<s note=\"" + text + "\">string " + std::to_string(i) + (i == 0 ? inner : "") + "</s>";
             return s + "</strings>";
         },
         [](Project& p) {
             SelectStringForm form(p.prompter);
             form.stringsFile = p.File("strings.xml");
             form.Show();
             std::size_t entries = 0;
             for (std::size_t r = 0; r < form.RowCount(); ++r)
                 entries += form.Cell(r, SelectStringForm::Column::String).empty() ? 0 : 1;
             return Reading{p.prompter.all, entries};
         }},
        {"XML tool", "tool.xml",
         [](std::size_t n, const std::string& text, const std::string& inner) {
             std::string s = "<root>";
             for (std::size_t i = 0; i < n; ++i)
                 s += "<e note=\"" + text + "\">" + (i == 0 ? inner : "") + "</e>";
             return s + "</root>";
         },
         [](Project& p) {
             XmlToolForm form(p.workspace, p.prompter, p.chooser);
             try {
                 form.Load(p.File("tool.xml"));
             } catch (const AppError& e) {
                 return Reading{{e.what()}, 0};
             }
             // The file, the root, then each element with its attribute; nested elements count too.
             const std::size_t items = form.items().size();
             return Reading{{}, items >= 2 ? (items - 2) / 2 : 0};
         },
         // Each level is a node of the tree the window shows, so a tenth of the depth is deep enough here.
         kDepth / 10},
    };
    return readers;
}

// Every reader: pargen.xml's and CanCanCobID.xml's first, then each table of the registry.
const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = [] {
        std::vector<Reader> all = OtherReaders();
        for (const canopen::TableKind& kind : canopen::Tables())
            all.push_back(TableReader(kind));
        return all;
    }();
    return readers;
}

enum class Kind { Truncated, Garbage, HugeAttribute, ManyRows, DeeplyNested, Utf16, Latin1InUtf8 };

std::string BadFile(const Reader& reader, Kind kind) {
    switch (kind) {
    case Kind::Truncated: {
        const std::string whole = reader.make(6, "text", "");
        return whole.substr(0, whole.size() / 2);
    }
    case Kind::Garbage:
        return Garbage(static_cast<unsigned>(std::strlen(reader.name)), 4096);
    case Kind::HugeAttribute:
        return reader.make(6, kHugeText, "");
    case Kind::ManyRows:
        return reader.make(kManyRows, "text", "");
    case Kind::DeeplyNested:
        return reader.make(6, "text", Nested(reader.depth));
    case Kind::Utf16:
        return Utf16(reader.make(6, "text", ""));
    case Kind::Latin1InUtf8:
        return reader.make(6, "caf\xE9", "");
    }
    return {};
}

// What the reader must do with the file: tell the user, naming the file, or take this many entries
// without a word (npos: told, and whatever it took is not looked at).
struct Expected {
    bool told;
    std::size_t entries;
};
constexpr std::size_t kAny = std::string::npos;
constexpr Expected kTold{true, kAny};

TEST(BadInput, EveryProjectFileReaderTellsOrTakesTheFileWhole) {
    struct Case {
        const char* reader;
        Kind kind;
        Expected expected;
    };
    const Case cases[] = {
        {"pargen", Kind::Truncated, kTold},
        {"pargen", Kind::Garbage, kTold},
        {"pargen", Kind::HugeAttribute, {false, 6}},
        {"pargen", Kind::ManyRows, {false, 6}},
        // The nested elements hold no text, so the first setting still reads as written.
        {"pargen", Kind::DeeplyNested, {false, 6}},
        {"pargen", Kind::Utf16, {false, 6}},
        // Bytes that are no UTF-8 in a file that declares no encoding: every reader refuses them.
        {"pargen", Kind::Latin1InUtf8, kTold},
        {"CanCanCobID", Kind::Truncated, kTold},
        {"CanCanCobID", Kind::Garbage, kTold},
        {"CanCanCobID", Kind::HugeAttribute, {false, 6}},
        // The grid holds 2000 rows under CAN 2.0B; the rest would be lost at the next save.
        {"CanCanCobID", Kind::ManyRows, {true, 2000}},
        {"CanCanCobID", Kind::DeeplyNested, {false, 6}},
        {"CanCanCobID", Kind::Utf16, {false, 6}},
        {"CanCanCobID", Kind::Latin1InUtf8, kTold},
        {"strings file", Kind::Truncated, kTold},
        {"strings file", Kind::Garbage, kTold},
        {"strings file", Kind::HugeAttribute, {false, 6}},
        // The window lists 1000 strings and writes nothing back.
        {"strings file", Kind::ManyRows, {false, 1000}},
        {"strings file", Kind::DeeplyNested, {false, 6}},
        {"strings file", Kind::Utf16, {false, 6}},
        {"strings file", Kind::Latin1InUtf8, kTold},
        {"XML tool", Kind::Truncated, kTold},
        {"XML tool", Kind::Garbage, kTold},
        {"XML tool", Kind::HugeAttribute, {false, 6}},
        {"XML tool", Kind::ManyRows, {false, kManyRows}},
        {"XML tool", Kind::DeeplyNested, {false, kAny}},
        {"XML tool", Kind::Utf16, {false, 6}},
        {"XML tool", Kind::Latin1InUtf8, kTold},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The CANopen tables take every kind alike: every entry of a file that reads, or a word on one that
    // does not. Each table of the registry is swept, over the sample of its file.
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const char* table = kind.name;
        all.push_back({table, Kind::Truncated, kTold});
        all.push_back({table, Kind::Garbage, kTold});
        all.push_back({table, Kind::HugeAttribute, {false, 6}});
        all.push_back({table, Kind::ManyRows, {false, kManyRows}});
        all.push_back({table, Kind::DeeplyNested, {false, 6}});
        all.push_back({table, Kind::Utf16, {false, 6}});
        all.push_back({table, Kind::Latin1InUtf8, kTold});
    }
    for (const Case& c : all) {
        const Reader& reader = *std::find_if(Readers().begin(), Readers().end(), [&](const Reader& r) {
            return r.name == std::string(c.reader);
        });
        SCOPED_TRACE(std::string(c.reader) + ", kind " + std::to_string(static_cast<int>(c.kind)));
        Project p;
        WriteText(p.File(reader.file), BadFile(reader, c.kind));
        const Reading reading = reader.read(p);
        EXPECT_EQ(!reading.shown.empty(), c.expected.told)
            << (reading.shown.empty() ? "" : reading.shown[0].substr(0, 300));
        if (c.expected.told) {
            EXPECT_TRUE(Names(reading.shown, reader.file)) << reading.shown[0].substr(0, 300);
        }
        if (c.expected.entries != kAny) {
            EXPECT_EQ(reading.entries, c.expected.entries);
        }
    }
}

// The bank image build reads pargen.xml and CanCanCobID.xml on its own, and says which file failed.
TEST(BadInput, TheImageBuildNamesTheFileItCannotRead) {
    const Reader& pargen = Readers()[0];
    const Reader& cobid = Readers()[1];
    struct Case {
        const char* name;
        std::string pargen, cobid;
        const char* named; // nullptr: the image is built
    } const cases[] = {
        {"pargen truncated", BadFile(pargen, Kind::Truncated), cobid.make(3, "", ""), "pargen.xml"},
        {"pargen garbage", BadFile(pargen, Kind::Garbage), cobid.make(3, "", ""), "pargen.xml"},
        {"pargen nested deeply", BadFile(pargen, Kind::DeeplyNested), cobid.make(3, "", ""), nullptr},
        {"table truncated", pargen.make(6, "", ""), BadFile(cobid, Kind::Truncated), "CanCanCobID.xml"},
        {"table garbage", pargen.make(6, "", ""), BadFile(cobid, Kind::Garbage), "CanCanCobID.xml"},
        {"table of many rows", pargen.make(6, "", ""), BadFile(cobid, Kind::ManyRows), nullptr},
        {"table nested deeply", pargen.make(6, "", ""), BadFile(cobid, Kind::DeeplyNested), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        WriteText(p.File("pargen.xml"), c.pargen);
        WriteText(p.File("CanCanCobID.xml"), c.cobid);
        BankSet set;
        try {
            BuildDeviceImage(set, p.File("pargen.xml"), p.File("CanCanCobID.xml"), Device::Zero());
            EXPECT_EQ(c.named, nullptr) << "built";
        } catch (const AppError& e) {
            ASSERT_NE(c.named, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(p.File(c.named).string()), std::string::npos) << e.what();
        }
    }
}

// A template as the patcher gets it, and what it makes of it.
TEST(BadInput, TemplatesOfEveryLineEndAndShape) {
    const std::string golden = ReadText(kFixtures / "firmware/golden_template.sx");
    const std::string expected = ReadText(kFixtures / "firmware/golden_New_golden_template.sx");
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text;
        for (std::size_t i = 0; i < golden.size();) {
            if (golden.compare(i, from.size(), from) == 0) {
                text += to;
                i += from.size();
            } else {
                text += golden[i++];
            }
        }
        return text;
    };
    // 50 MiB of S2 records below bank 1's range, between the golden template's lines and its end.
    std::string big = golden.substr(0, golden.rfind("S9"));
    const std::string record = "S21400000000000000000000000000000000000000EB\r\n";
    big.reserve(big.size() + (50u << 20) + 64);
    while (big.size() < (50u << 20))
        big += record;
    big += golden.substr(golden.rfind("S9"));

    struct Case {
        const char* name;
        std::string text;
        const char* stop; // nullptr: written, with both banks placed
    } const cases[] = {
        {"CR LF", golden, nullptr},
        {"LF alone", replaced("\r\n", "\n"), nullptr},
        {"CR alone", replaced("\r\n", "\r"), nullptr},
        {"cut before its end record", golden.substr(0, golden.rfind("S9") + 1), "has no S9 end record"},
        {"cut inside a record's address", golden.substr(0, golden.find("S2") + 6),
         "File New Sx Not Create,Abort Procedure"},
        {"binary garbage", "S2" + Garbage(3, 4096), "File New Sx Not Create,Abort Procedure"},
        {"empty", "", "\" is empty."},
        {"50 MiB", big, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        fs::copy_file(kFixtures / "firmware/golden_bank1.bin", p.File("bin/bank1.bin"));
        fs::copy_file(kFixtures / "firmware/golden_bank2.bin", p.File("bin/bank2.bin"));
        WriteText(p.dir / "T.sx", c.text);
        const PatcherValues values{p.dir / "T.sx", p.File("bin"), p.dir / "P", "New_T.sx"};
        const FirmwareOutcome outcome = FirmwarePatcher().BuildFirmwareFile(values, BanksTakingPart(2));
        if (c.stop) {
            EXPECT_TRUE(outcome.stopped);
            EXPECT_NE(outcome.message.find(c.stop), std::string::npos) << outcome.message;
            EXPECT_FALSE(fs::exists(p.File("New_T.sx")));
        } else {
            EXPECT_TRUE(outcome.Complete()) << outcome.message;
            if (c.text.size() < (1u << 20)) {
                EXPECT_EQ(ReadText(p.File("New_T.sx")), expected);
            } else {
                EXPECT_EQ(fs::file_size(p.File("New_T.sx")), c.text.size() + expected.size() - golden.size());
            }
        }
    }
}

// The COB-ID CSV import, through the editor's "Import CSV...".
TEST(BadInput, CobIdCsvFilesThatCannotBeImportedAreNamed) {
    std::string manyRows;
    for (std::size_t i = 0; i < kManyRows; ++i)
        manyRows += std::to_string(i % 2000) + ",,\r\n";
    struct Case {
        const char* name;
        std::string text;
        const char* reason; // nullptr: imported
    } const cases[] = {
        {"binary garbage", Garbage(5, 4096), ""},
        {"a quoted field cut short", "1,2,\"open", "Line 1: a quoted field is not closed"},
        {"lines ended by CR alone", "1,2,a\r3,4,b\r", "Line 1: "},
        {"as UTF-16", Utf16("1,2,a\r\n"), "Line 1: "},
        {"100 000 rows", manyRows, "The file holds 100000 rows; the table has room for 2000."},
        {"a huge description", "1,2," + kHugeText + "\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.workspace.SetCommunication(1, true);
        CobIdForm form(p.workspace, p.prompter, p.chooser);
        form.FormShow();
        WriteText(p.dir / "in.csv", c.text);
        p.chooser.fileAnswer = p.dir / "in.csv";
        EXPECT_EQ(form.ImportCsvFile(), c.reason == nullptr);
        if (c.reason) {
            ASSERT_EQ(p.prompter.errors.size(), 1u);
            const std::string& error = p.prompter.errors[0];
            EXPECT_EQ(error.rfind("The file \"" + (p.dir / "in.csv").string() + "\" was not imported.\n", 0),
                      0u)
                << error.substr(0, 300);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error.substr(0, 300);
            EXPECT_TRUE(form.table(0).RowIsEmpty(0));
        } else {
            EXPECT_TRUE(p.prompter.all.empty());
            EXPECT_EQ(form.Cell(0, 0, CobIdForm::Column::Description).size(), kHugeText.size());
        }
    }
}

// Workbooks beyond what the fixtures hold, through the SDO editor's import.
TEST(BadInput, WorkbooksOfManyRowsOrDeepNestingImportOrAreNamed) {
    auto row = [](std::size_t r, const std::string& cells) {
        return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
    };
    auto cell = [](const std::string& text) { return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>"; };
    std::string header;
    for (const char* title :
         {"conf", "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB", "mnemonico"})
        header += cell(title);
    std::string many = "<worksheet><sheetData>" + row(1, header);
    for (std::size_t r = 2; r < kManyRows + 2; ++r)
        many += row(r, "<c><v>" + std::to_string(r % 2) + "</v></c>" + cell(std::to_string(r)) + cell("1") +
                           cell("5") + cell("0x6000") + cell("0") + cell("2") + cell("m"));
    many += "</sheetData></worksheet>";
    std::string nested = Nested(kDepth);
    nested.insert(kDepth * 3, "<t>0</t>");

    struct Case {
        const char* name;
        std::string sheet;
        std::size_t taken; // kAny: refused with the workbook named
    } const cases[] = {
        {"100 000 rows", many, kManyRows},
        {"a cell nested deeply",
         "<worksheet><sheetData>" + row(1, header) +
             row(2, "<c t=\"inlineStr\"><is>" + nested + "</is></c>") + "</sheetData></worksheet>",
         0},
        {"a cell of 8 MiB",
         "<worksheet><sheetData>" + row(1, header) + row(2, cell("0") + cell(kHugeText)) +
             "</sheetData></worksheet>",
         1},
        {"cut short", many.substr(0, many.size() / 2), kAny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        test::WriteZip(p.dir / "book.xlsx", test::XlsxParts("sdo", c.sheet));
        SdoForm form(p.workspace, p.prompter, p.chooser);
        form.Load();
        p.chooser.fileAnswer = p.dir / "book.xlsx";
        EXPECT_TRUE(form.Import());
        if (c.taken == kAny) {
            ASSERT_FALSE(p.prompter.all.empty());
            EXPECT_TRUE(Names(p.prompter.all, (p.dir / "book.xlsx").string())) << p.prompter.all[0];
        } else {
            EXPECT_EQ(FilledRows(form.table(0)) + FilledRows(form.table(1)), c.taken);
        }
    }
}

// The settings file is read at start-up without a word; whatever it holds, the start-up ends and the
// close writes a file the next start reads the project name from.
TEST(BadInput, SettingsFilesOfAnyShapeLeaveTheProgramUsable) {
    std::string manyLines;
    for (std::size_t i = 0; i < kManyRows; ++i)
        manyLines += "[s" + std::to_string(i) + "]\nkey=value\n";
    const std::string cases[] = {
        Garbage(9, 4096),
        "[lastproj]\nprojectname=\\Pla",
        "[lastproj]\nprojectname=" + kHugeText + "\n",
        manyLines + "[lastproj]\nprojectname=\\Plant1\n",
        Utf16("[lastproj]\r\nprojectname=\\Plant1\r\n"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        test::TempDir dir;
        fs::create_directories(dir / "PROJECTS/Plant1");
        WriteText(dir / kSettingsFileName, text);
        Workspace workspace;
        workspace.RestoreWorkspace(dir.path());
        workspace.OpenFolder((dir / "PROJECTS/Plant1").string());
        workspace.SaveLastProject();
        Workspace next;
        next.RestoreWorkspace(dir.path());
        EXPECT_EQ(next.ProjectFolder(), (dir / "PROJECTS/Plant1").string());
    }
}

// The help window shows what it can of any file and never fails on it.
TEST(BadInput, HelpFilesOfAnyShapeAreShown) {
    std::string deepGroups = "{\\rtf1 ";
    deepGroups.append(kDepth, '{');
    deepGroups += "text";
    deepGroups.append(kDepth, '}');
    deepGroups += "}";
    const std::string rtf = ReadText(fs::path(ZANTOR_SAMPLES) / "help2.dat");
    const std::string cases[] = {Garbage(11, 4096), rtf.substr(0, rtf.size() / 2), deepGroups,
                                 "{\\rtf1 " + kHugeText};
    for (const std::string& text : cases) {
        test::TempDir dir;
        Workspace workspace;
        workspace.RestoreWorkspace(dir.path());
        test::RecordingPrompter prompter;
        HelpForm form(workspace, prompter);
        WriteText(form.HelpFile(), text);
        form.Show();
        EXPECT_TRUE(prompter.all.empty());
        EXPECT_NE(form.format(), HelpForm::Format::Empty);
    }
}

// Every path beneath the folder, with the content of each file.
std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(entry.path().string() +
                          (entry.is_regular_file() ? ":" + ReadText(entry.path()) : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Where a project folder cannot take a file, every writer names the file it could not write and
// leaves the folder as it was.
TEST(BadInput, AProjectFolderThatCannotBeWrittenIsNamedByEveryWriter) {
    struct Writer {
        std::string file;
        std::function<void(Project&)> write;
    };
    std::vector<Writer> writers = {
        {"pargen.xml", [](Project& p) { CommunicationForm(p.workspace, p.prompter).Confirm(); }},
        {"CanCanCobID.xml",
         [](Project& p) {
             CobIdForm form(p.workspace, p.prompter, p.chooser);
             form.SaveTables();
         }},
        {"bin/bank1.bin", [](Project& p) { WriteBankFiles(BankSet{}, p.workspace.BinFolder()); }},
        {"bin/bankg.c", [](Project& p) { WriteBankSource(BankSet{}, p.workspace.BinFolder()); }},
    };
    // Every table editor's save and export.
    for (const canopen::TableKind& kind : canopen::Tables()) {
        writers.push_back({kind.fileName, [&kind](Project& p) {
                               kind.makeForm(p.workspace, p.prompter, p.chooser)->Save();
                           }});
        writers.push_back({std::string(kind.name) + ".csv", [&kind](Project& p) {
                               kind.makeForm(p.workspace, p.prompter, p.chooser)->Export();
                           }});
    }
    struct Spoil {
        const char* name;
        std::function<void(Project&)> apply;
    };
    std::vector<Spoil> spoils = {
        {"the project folder is a file",
         [](Project& p) {
             fs::remove_all(p.dir / "P");
             WriteText(p.dir / "P", "a file");
         }},
        {"the bin folder is a file",
         [](Project& p) {
             fs::remove_all(p.dir / "P/bin");
             WriteText(p.dir / "P/bin", "a file");
         }},
    };
#ifndef _WIN32
    // Permission bits stop no superuser, so a read-only folder only means something to others. Windows
    // has no such bits on folders: its read-only mark does not stop new files.
    if (::geteuid() != 0)
        spoils.push_back({"the project folder is read-only", [](Project& p) {
                              fs::permissions(p.dir / "P", fs::perms::owner_read | fs::perms::owner_exec);
                          }});
#endif
    for (const Spoil& spoil : spoils) {
        for (const Writer& writer : writers) {
            const bool inBin = writer.file.rfind("bin/", 0) == 0;
            if (std::string(spoil.name) == "the bin folder is a file" && !inBin) continue;
            SCOPED_TRACE(spoil.name + (": " + writer.file));
            Project p;
            spoil.apply(p);
            const std::vector<std::string> before = Tree(p.dir.path());
            try {
                writer.write(p);
                ADD_FAILURE() << "written";
            } catch (const AppError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(
                              "Cannot create file \"" + p.File(writer.file).string() + "\". ", 0),
                          0u)
                    << e.what();
            }
            EXPECT_EQ(Tree(p.dir.path()), before);
            fs::permissions(p.dir.path(), fs::perms::owner_all);
            if (fs::is_directory(p.dir / "P")) fs::permissions(p.dir / "P", fs::perms::owner_all);
        }
    }
}

} // namespace
} // namespace zantor
