// A project file that is not well-formed XML is refused whole by every reader, with the parser's reason,
// line and column, and nothing is written: one table of kinds over every CANopen table of the registry,
// the COB-ID tables and the communication settings.

#include "canopen/TableRegistry.h"
#include "cobid/CobIdForm.h"
#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "settings/CommunicationForm.h"
#include "workspace/Workspace.h"

#include "EditorFixture.h"
#include "NotWellFormed.h"
#include "TableSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zantor {
namespace {

using test::ReadText;
using test::WriteText;

const char* const kCobIdFile =
    "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"1\" Mod_CobID=\"2\" Desc=\"a\"/>\n"
    "<row Orig_CobID=\"3\" Mod_CobID=\"4\" Desc=\"PLACE\"/></Can0_to_Can1>"
    "<Can1_to_Can0/></CanCanCobID>";
const char* const kPargenFile =
    "<ParametriGenerali><Boud0>5</Boud0>\n<Boud1 note=\"PLACE\">5</Boud1><Type>0</Type>"
    "<Positive>1</Positive><Baud_Dip_C0>0</Baud_Dip_C0><Baud_Dip_C1>0</Baud_Dip_C1>"
    "</ParametriGenerali>";

// Builds the text each reader reports for a file it cannot read: the path in quotes, then the
// reason. The editors put their own heading line before it, and the free readers throw it as it
// is.
std::string ReadingError(const std::filesystem::path& file, const std::string& reason) {
    return "Error in reading file \"" + file.string() + "\". " + reason;
}

// Each table kind of the registry meets each not-well-formed kind. Every pair gets a fresh editor
// and folder, so no prompt or file carries over.
TEST(NotWellFormed, EveryTableEditorRefusesTheFileWholeAndOkKeepsIt) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const test::TableSample& sample = test::Sample(kind.name);
        // The second row, on the second line, carries the place in its free-text attribute.
        const std::string file =
            test::Rooted(sample, sample.row(0, "a") + "/>\n" + sample.row(1, test::kPlace) + "/>" +
                                     sample.row(2, "c") + "/>");
        for (const test::NotWellFormed& bad : test::NotWellFormedKinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + bad.name);
            // bad.Expected is given the faulty text itself, so the parser's line and column it
            // expects follow from where that kind of fault lands in this text.
            const std::string faulty = bad.make(file);
            test::RegistryEditor e(kind);
            // The neighbour files the sample names are written whole, so the only fault the load
            // can meet is in the table file itself.
            for (const auto& [name, content] : sample.neighbours)
                WriteText(e.File(name), content);
            WriteText(e.file(), faulty);
            e.form->Load();
            // Exactly one prompt appears: the sample's heading for this table, a newline, then the
            // reading error with the parser's reason.
            EXPECT_EQ(e.prompter.all, std::vector<std::string>{sample.readError + "\n" +
                                                               ReadingError(e.file(), bad.Expected(faulty))});
            // Nothing is taken from a refused file, not even the first row, though that row is
            // well-formed on its own line.
            EXPECT_EQ(e.form->EntryCount(), 0u);
            EXPECT_FALSE(e.form->LoadedWhole());
            // As after a read that stopped: OK asks first, and "No" keeps the file.
            e.prompter.answers = {false};
            EXPECT_FALSE(e.form->Ok());
            ASSERT_EQ(e.prompter.confirmations.size(), 1u);
            // With no row read, the confirmation names row 1 as the first row not read.
            EXPECT_NE(e.prompter.confirmations[0].find("row 1 is the first row that was not read"),
                      std::string::npos)
                << e.prompter.confirmations[0];
            // Answering No writes nothing: the file keeps its faulty bytes exactly.
            EXPECT_EQ(ReadText(e.file()), faulty);
        }
    }
}

TEST(NotWellFormed, TheCobIdEditorAndTheImageBuildRefuseTheFile) {
    for (const test::NotWellFormed& bad : test::NotWellFormedKinds()) {
        SCOPED_TRACE(bad.name);
        const std::string faulty = bad.make(kCobIdFile);
        test::ProjectFixture p;
        p.workspace.SetCommunication(0, true);
        CobIdForm form(p.workspace, p.prompter, p.chooser);
        const std::filesystem::path file = p.workspace.Files().cobid();
        WriteText(file, faulty);
        form.FormShow();
        const std::string error = ReadingError(file, bad.Expected(faulty));
        // The COB-ID editor reports this through messages rather than errors, under the heading
        // "Error in reading file XML".
        EXPECT_EQ(p.prompter.messages, std::vector<std::string>{"Error in reading file XML\n" + error});
        EXPECT_EQ(form.Cell(0, 0, CobIdForm::Column::Original), "") << "no row is taken from such a file";
        try {
            // The reader used by the image build throws the same text without the editor's
            // heading. If it returns instead of throwing, ADD_FAILURE records that.
            ReadDevicePairs(file, Device::Zero(), NetworkType::Can20A);
            ADD_FAILURE() << "read";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        EXPECT_EQ(ReadText(file), faulty);
    }
}

TEST(NotWellFormed, TheCommunicationSettingsRefuseTheFile) {
    for (const test::NotWellFormed& bad : test::NotWellFormedKinds()) {
        SCOPED_TRACE(bad.name);
        const std::string faulty = bad.make(kPargenFile);
        test::ProjectFixture p;
        CommunicationForm form(p.workspace, p.prompter);
        const std::filesystem::path file = p.workspace.Files().pargen();
        WriteText(file, faulty);
        // A copy of the values taken before the load, so the check below shows the load changed
        // none of them.
        const CommunicationSettings before = form.values;
        form.Load();
        const std::string error = ReadingError(file, bad.Expected(faulty));
        EXPECT_EQ(p.prompter.messages, std::vector<std::string>{"Error in reading file XML\n" + error});
        EXPECT_EQ(form.values, before) << "no value is taken from such a file";
        try {
            // The free pargen reader refuses the file the same way, by throwing the bare reading
            // error.
            ReadPargenFile(file);
            ADD_FAILURE() << "read";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        EXPECT_EQ(ReadText(file), faulty);
    }
}

// Comments, instructions and text between rows stop the read at that row, as they always did; a file
// indented by hand reads as one written without indentation.
TEST(NotWellFormed, WhatIsWellFormedButNoRowStopsTheReadThere) {
    // The newline and indentation before row 2 do not stop the read. The comment, instruction or
    // text after row 2 is the third child of the root, so it is reported as Row 3 and the two rows
    // before it stay.
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const test::TableSample& sample = test::Sample(kind.name);
        for (const char* between : {"<!-- by hand -->", "<?pi data?>", "text"}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + between);
            test::RegistryEditor e(kind);
            for (const auto& [name, content] : sample.neighbours)
                WriteText(e.File(name), content);
            WriteText(e.file(), test::Rooted(sample, sample.row(0, "a") + "/>\n  " + sample.row(1, "b") +
                                                         "/>" + between + sample.row(2, "c") + "/>"));
            e.form->Load();
            EXPECT_EQ(e.prompter.all,
                      std::vector<std::string>{sample.readError + "\n" +
                                               ReadingError(e.file(), "Row 3 of " + std::string(kind.name) +
                                                                          ": it is not an element")});
            EXPECT_EQ(e.form->EntryCount(), 2u);
        }
        SCOPED_TRACE(std::string(kind.name) + ", indented by hand");
        // Two editors share the same neighbours. One reads a bare file; the other reads a
        // hand-indented one with a declaration, CRLF line ends, tabs, and a second row closed by
        // an end tag after whitespace inside its start tag.
        test::RegistryEditor plain(kind), indented(kind);
        for (const auto& [name, content] : sample.neighbours) {
            WriteText(plain.File(name), content);
            WriteText(indented.File(name), content);
        }
        WriteText(plain.file(), test::Rooted(sample, sample.row(0, "a") + "/>" + sample.row(1, "b") + "/>"));
        WriteText(indented.file(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" +
                                       std::string(kind.name) + ">\r\n\t" + sample.row(0, "a") + "/>\r\n\t" +
                                       sample.row(1, "b") + "\r\n\t\t></row>\r\n</" + kind.name + ">\r\n");
        plain.form->Load();
        indented.form->Load();
        // The streamed message reads prompter.all[0] only when the check fails, and then the list
        // is not empty.
        EXPECT_TRUE(indented.prompter.all.empty()) << indented.prompter.all[0];
        // The indented file must give the same export lines as the plain one, so none of its
        // whitespace reaches a field.
        EXPECT_EQ(indented.form->ExportLines(), plain.form->ExportLines());
        EXPECT_EQ(indented.form->EntryCount(), 2u);
    }
}

// A table saved in windows-1252 showed "Temp\xEF\xBF\xBD""C" and could not be saved without a word on the
// row.
TEST(NotWellFormed, ATableInADeclaredEncodingReadsAsItsTextAndSavesAsUtf8) {
    const test::TableSample& sample = test::Sample("sdo");
    // Latin-1 text, "Temp\xB0" "C" in it, in each encoding.
    const auto utf16 = [](const std::string& latin1) {
        // Writes each Latin-1 byte followed by a zero byte. That is the same character in
        // little-endian UTF-16, because Latin-1 bytes equal the first 256 code points; the string
        // opens with the marker for that byte order.
        std::string bytes = "\xFF\xFE";
        for (char c : latin1)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    // The two single-byte cases keep the bytes as they are. Only the declared encoding tells the
    // reader how to decode them, and the saved text expected is the same in every case.
    struct Case {
        const char* encoding;
        std::function<std::string(const std::string& latin1)> encode;
    } const cases[] = {
        {"windows-1252", [](const std::string& text) { return text; }},
        {"ISO-8859-2", [](const std::string& text) { return text; }},
        {"UTF-16", utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        test::RegistryEditor e(*canopen::FindTable("sdo"));
        // The declaration is encoded too, so in the UTF-16 case the whole file, declaration
        // included, takes two bytes per character.
        WriteText(e.file(), c.encode("<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?>" +
                                     test::Rooted(sample, sample.row(0, "Temp\xB0"
                                                                        "C") +
                                                              "/>")));
        e.form->Load();
        // No prompt appears: the declared encoding is followed, and the bytes are not taken as
        // UTF-8.
        EXPECT_TRUE(e.prompter.all.empty());
        ASSERT_TRUE(e.form->Ok());
        // Ok writes the table back as UTF-8 without the declaration. The single Latin-1 byte
        // becomes its two-byte UTF-8 form, and the rest of the row is unchanged.
        EXPECT_EQ(ReadText(e.file()), test::Rooted(sample, sample.row(0, "Temp\xC2\xB0"
                                                                         "C") +
                                                               "/>"));
    }
}

} // namespace
} // namespace zantor
