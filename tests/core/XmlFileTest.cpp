#include "xmlfile/XmlFile.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

namespace zantor::xml {
namespace {

TEST(XmlFile, LoadKeepsCommentsAsNodesAndDropsIndentation) {
    test::TempDir dir;
    test::WriteText(dir / "t.xml", "<?xml version=\"1.0\"?>\n<t>\n  <!-- note -->\n  <a>1</a>\n</t>\n");
    pugi::xml_document doc;
    Load(doc, dir / "t.xml");
    pugi::xml_node root = doc.document_element();
    ASSERT_EQ(std::string(root.name()), "t");
    EXPECT_EQ(root.first_child().type(), pugi::node_comment);
    EXPECT_EQ(std::string(root.first_child().next_sibling().name()), "a");
    EXPECT_FALSE(root.first_child().next_sibling().next_sibling());
}

TEST(XmlFile, ALoadFailureNamesTheFile) {
    test::TempDir dir;
    test::WriteText(dir / "t.xml", "<t><a></t>");
    pugi::xml_document doc;
    try {
        Load(doc, dir / "t.xml");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "Error in reading file \"" + (dir / "t.xml").string() +
                                             "\". Start-end tags mismatch at byte 8");
    }
    EXPECT_THROW(Load(doc, dir / "missing.xml"), AppError);
}

TEST(XmlFile, WritesRawWithoutDeclarationOrIndentation) {
    test::TempDir dir;
    WriteFile(dir / "pargen.xml", "ParametriGenerali", [](pugi::xml_node root) {
        AppendTextElement(root, "Boud0", "5");
        AppendTextElement(root, "Empty", "");
        root.append_child("row").append_attribute("Desc").set_value("a&b \"c\"");
    });
    EXPECT_EQ(test::ReadText(dir / "pargen.xml"), "<ParametriGenerali><Boud0>5</Boud0><Empty/><row "
                                                  "Desc=\"a&amp;b &quot;c&quot;\"/></ParametriGenerali>");
}

// pugixml would write U+0001 as "&#01;", which no conforming parser reads back: such a document is
// refused before the file is touched, naming where the character is.
TEST(XmlFile, RefusesWhatXmlCannotCarryBeforeWriting) {
    struct Case {
        const char* what;
        std::function<void(pugi::xml_node root)> fill;
        const char* error; // nullptr: written
    };
    const Case cases[] = {
        {"tab, line feed, carriage return and any letter",
         [](pugi::xml_node root) { AppendTextElement(root, "mnemonico", "a\tb\nc\rd \xC3\xA9\xE2\x82\xAC"); },
         nullptr},
        {"a control character in a text",
         [](pugi::xml_node root) { AppendTextElement(root.append_child("r"), "mnemonico", "motor\x01"); },
         "the text of element <mnemonico> holds the character U+0001, which XML 1.0 cannot carry"},
        {"a control character in an attribute",
         [](pugi::xml_node root) { root.append_child("r").append_attribute("Desc").set_value("\x1F"); },
         "the attribute \"Desc\" of element <r> holds the character U+001F, which XML 1.0 cannot carry"},
        {"a noncharacter", [](pugi::xml_node root) { AppendTextElement(root, "a", "x\xEF\xBF\xBF"); },
         "the text of element <a> holds the character U+FFFF"},
        {"bytes that are no UTF-8", [](pugi::xml_node root) { AppendTextElement(root, "a", "caf\xE9"); },
         "the text of element <a> holds the byte 0xE9 (not UTF-8), which XML 1.0 cannot carry"},
        {"an element name that is no XML name", [](pugi::xml_node root) { root.append_child("a b"); },
         "the element name \"a b\" is not a valid XML name"},
        {"a comment a parser would end early",
         [](pugi::xml_node root) { root.append_child(pugi::node_comment).set_value("a--b"); },
         "a comment in element <t> holds \"--\""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const auto file = dir / "t.xml";
        test::WriteText(file, "old");
        try {
            WriteFile(file, "t", c.fill);
            EXPECT_EQ(c.error, nullptr) << c.what << ": written";
            pugi::xml_document doc;
            EXPECT_NO_THROW(Load(doc, file)) << c.what;
        } catch (const AppError& e) {
            ASSERT_NE(c.error, nullptr) << c.what << ": " << e.what();
            const std::string expected = std::string("The XML file cannot be written: ") + c.error;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << c.what;
            EXPECT_EQ(test::ReadText(file), "old") << c.what << ": the file was touched";
        }
    }
}

TEST(XmlFile, TheReadPatternSaysWhatHappenedAndTheMessageFollowsFromIt) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        bool bodyThrows;
        ReadOutcome outcome;
        std::string message; // with the default messages; "@" stands for the file's path
    } const cases[] = {
        {"read", "<t/>", false, ReadOutcome::Read, ""},
        {"missing", nullptr, false, ReadOutcome::NotFound, "File XML not found"},
        {"not well-formed", "<t>", false, ReadOutcome::Failed,
         "Error in reading file XML\nError in reading file \"@\". Start-end tags mismatch at byte 2"},
        {"no root element", "<!-- only -->", false, ReadOutcome::Failed,
         "Error in reading file XML\nError in reading file \"@\". No document element found at byte 13"},
        {"refused by the reader", "<t/>", true, ReadOutcome::Failed,
         "Error in reading file XML\nError in reading file \"@\". Row 2 of t: bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / (std::string(c.name) + ".xml");
        if (c.file) test::WriteText(path, c.file);
        bool bodyRan = false;
        ReadResult result = ReadFile(path, [&](pugi::xml_node root) {
            bodyRan = true;
            EXPECT_STREQ(root.name(), "t");
            if (c.bodyThrows) throw AppError("Row 2 of t: bad");
        });
        EXPECT_EQ(result.outcome, c.outcome);
        std::string expected = c.message;
        if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, path.string());
        EXPECT_EQ(ReadMessage(result, {}), expected);
        EXPECT_EQ(bodyRan, c.outcome == ReadOutcome::Read || c.bodyThrows);
    }
    ReadMessages silent;
    silent.notFound.clear();
    EXPECT_EQ(ReadMessage(ReadFile(dir / "none.xml", [](pugi::xml_node) {}), silent), "");
}

// A table file cut short by another program while it is read: the reader has the file's bytes in memory
// before it looks at them, so the cut never reaches what it reads.
TEST(XmlFile, AFileCutShortWhileReadIsNotSeen) {
    test::TempDir dir;
    std::string text = "<t>";
    for (int i = 0; i < 1000; ++i)
        text += "<row a=\"value " + std::to_string(i) + "\"/>";
    text += "</t>";
    const auto readCuttingShort = [&] {
        test::WriteText(dir / "t.xml", text);
        std::string last;
        const ReadResult result = ReadFileQuickly(dir / "t.xml", [&](auto root) {
            std::filesystem::resize_file(dir / "t.xml", 10);
            for (auto row = root.first_child(); row; row = row.next_sibling())
                last = std::string(row.first_attribute().value());
        });
        return std::make_pair(result, last);
    };
    std::thread([&] {
        for (int read = 0; read < 2; ++read) {
            const auto [result, last] = readCuttingShort();
            EXPECT_EQ(result.outcome, ReadOutcome::Read);
            EXPECT_EQ(last, "value 999");
        }
    }).join();
}

} // namespace
} // namespace zantor::xml
