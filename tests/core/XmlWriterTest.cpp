#include "xmlfile/XmlWriter.h"
#include "platform/AppError.h"
#include "xmlfile/XmlFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zantor::xml {
namespace {

// The files written without a document must not differ by a byte from those written through one, nor
// refuse anything else: both are built here from the same values and compared.
struct Outcome {
    std::string text;  // when written
    std::string error; // when refused
};

Outcome ThroughDocument(const std::vector<std::string>& values, const char* attribute) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("t");
    for (const std::string& value : values)
        root.append_child("row").append_attribute(attribute).set_value(value.c_str());
    root.append_child("empty");
    try {
        return {Serialize(doc), {}};
    } catch (const AppError& e) {
        return {{}, e.what()};
    }
}

Outcome ThroughWriter(const std::vector<std::string>& values, const char* attribute) {
    try {
        const Name t("t", Name::Kind::Element), row("row", Name::Kind::Element),
            empty("empty", Name::Kind::Element), name(attribute, Name::Kind::Attribute);
        Writer writer;
        writer.Start(t);
        for (const std::string& value : values) {
            writer.Start(row);
            writer.Attribute(name, value);
            writer.End();
        }
        writer.Start(empty);
        writer.End();
        writer.End();
        return {writer.Take(), {}};
    } catch (const AppError& e) {
        return {{}, e.what()};
    }
}

TEST(XmlWriter, WritesAndRefusesExactlyWhatTheDocumentWriterDoes) {
    std::string everyAsciiByte;
    for (int c = 0x20; c < 0x80; ++c)
        everyAsciiByte += static_cast<char>(c);
    struct Case {
        const char* what;
        std::vector<std::string> values;
        const char* attribute = "Desc";
        bool refused = false;
    };
    const Case cases[] = {
        {"every printable ASCII byte", {everyAsciiByte}},
        {"markup and quotes", {"a&b", "<3>", "\"q\"", "'s'", "&amp;"}},
        {"tab, line feed and carriage return", {"a\tb\nc\rd", "\r\n"}},
        {"empty values", {"", ""}},
        {"letters beyond ASCII, then markup", {"caf\xC3\xA9 & \xE2\x82\xAC<", "\xF0\x9F\x98\x80\t"}},
        {"no rows", {}},
        {"a control character", {"ok", "motor\x01"}, "Desc", true},
        {"a control character after a letter beyond ASCII", {"\xC3\xA9 \x1F"}, "Desc", true},
        {"a noncharacter", {"x\xEF\xBF\xBF"}, "Desc", true},
        {"bytes that are no UTF-8", {"caf\xE9"}, "Desc", true},
        {"a cut multi-byte character at the end", {"ab\xE2\x82"}, "Desc", true},
        {"an attribute name that is no XML name", {"1"}, "a b", true},
        {"an attribute name beginning with a digit", {"1"}, "1a", true},
        {"an attribute name beyond ASCII", {"1"}, "n\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const Outcome expected = ThroughDocument(c.values, c.attribute);
        const Outcome written = ThroughWriter(c.values, c.attribute);
        EXPECT_EQ(written.text, expected.text) << c.what;
        EXPECT_EQ(written.error, expected.error) << c.what;
        EXPECT_EQ(!expected.error.empty(), c.refused) << c.what << ": " << expected.error;
    }
}

TEST(XmlWriter, NestsElementsAndEndsEachAsTheDocumentWriterDoes) {
    const Name root("CanCanCobID", Name::Kind::Element), a("Can0_to_Can1", Name::Kind::Element),
        b("Can1_to_Can0", Name::Kind::Element), row("row", Name::Kind::Element),
        x("x", Name::Kind::Attribute);
    Writer writer;
    writer.Start(root);
    writer.Start(a);
    writer.Start(row);
    writer.Attribute(x, "1");
    writer.End();
    writer.End();
    writer.Start(b);
    writer.End();
    writer.End();

    pugi::xml_document doc;
    pugi::xml_node r = doc.append_child("CanCanCobID");
    r.append_child("Can0_to_Can1").append_child("row").append_attribute("x").set_value("1");
    r.append_child("Can1_to_Can0");
    EXPECT_EQ(writer.Take(), Serialize(doc));
}

TEST(XmlWriter, AnElementNameThatIsNoNameIsRefusedAsTheDocumentWriterRefusesIt) {
    pugi::xml_document doc;
    doc.append_child("a b");
    std::optional<std::string> expected;
    try {
        Serialize(doc);
    } catch (const AppError& e) {
        expected = e.what();
    }
    ASSERT_TRUE(expected);
    try {
        Name("a b", Name::Kind::Element);
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), *expected);
    }
}

} // namespace
} // namespace zantor::xml
