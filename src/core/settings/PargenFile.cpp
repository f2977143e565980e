/*
 * Writes pargen.xml from the settings window's values and reads it back position by position.
 * SerializeCommunicationSettings emits the root and six children in kPargenElements order, flags
 * as "1" or "0". ReadPargenValues records each child's presence, text and parsed integer without
 * judging them; ReadPargenFile adds the path so later messages name the file. Strict and
 * WithDefault then decide, per setting, whether a missing or non-integer entry throws.
 */
#include "settings/PargenFile.h"

#include "platform/AppError.h"
#include "text/IntegerText.h"
#include "xmlfile/XmlFile.h"
#include "xmlfile/XmlWriter.h"

namespace zantor {

namespace {

const char* Flag(bool ticked) {
    return ticked ? "1" : "0";
}

} // namespace

std::string SerializeCommunicationSettings(const CommunicationSettings& s) {
    // Listed in PargenSetting order, so texts[i] goes under kPargenElements[i].
    const std::string texts[kPargenSettingCount] = {std::to_string(s.boud0), std::to_string(s.boud1),
                                                    std::to_string(s.type),  Flag(s.positive),
                                                    Flag(s.baudDipC0),       Flag(s.baudDipC1)};
    const xml::Name root(kPargenRoot, xml::Name::Kind::Element);
    xml::Writer writer;
    writer.Start(root);
    for (std::size_t i = 0; i < kPargenSettingCount; ++i) {
        const xml::Name element(kPargenElements[i], xml::Name::Kind::Element);
        writer.Start(element);
        writer.Text(texts[i]);
        writer.End();
    }
    writer.End();
    return writer.Take();
}

std::int32_t PargenValues::Strict(PargenSetting setting) const {
    const PargenEntry& entry = (*this)[setting];
    // The zero-based index: a missing Type reports position 2.
    const std::string position = std::to_string(static_cast<std::size_t>(setting));
    if (!entry.present) {
        std::string reason = "The setting at position " + position + " is missing: six settings are needed";
        // Values read from a bare node have no file, so the reason is thrown alone.
        throw AppError(file.empty() ? reason : xml::ReadingError(file, reason));
    }
    if (!entry.value) {
        std::string text = IntegerText::InvalidMessage(entry.text);
        if (!file.empty())
            text += "\n" + xml::ReadingError(file, std::string("The setting ") + ElementName(setting));
        throw AppError(text);
    }
    return *entry.value;
}

std::int32_t PargenValues::WithDefault(PargenSetting setting, std::int32_t fallback) const {
    const PargenEntry& entry = (*this)[setting];
    // Called only for its throw: a missing entry fails even with a fallback, while a present
    // non-integer text gets the fallback.
    if (!entry.present) Strict(setting);
    return entry.value.value_or(fallback);
}

PargenValues ReadPargenValues(xml::Node root) {
    PargenValues values;
    xml::Node child = root.FirstChild();
    // Children after the sixth are ignored; fewer than six leave the trailing entries not present,
    // which Strict later reports.
    for (PargenEntry& entry : values.entries) {
        if (!child) break;
        entry.present = true;
        entry.text = child.Text();
        entry.value = IntegerText::Parse(entry.text);
        child = child.NextSibling();
    }
    return values;
}

PargenValues ReadPargenFile(const std::filesystem::path& file) {
    const xml::Document doc = xml::Load(file);
    const xml::Node root = doc.Root();
    if (!root) throw AppError(xml::ReadingError(file, "The document has no root element"));
    PargenValues values = ReadPargenValues(root);
    values.file = file;
    return values;
}

} // namespace zantor
