#include "xmlfile/XmlFile.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zantor::xml
