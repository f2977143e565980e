#include "settings/PargenFile.h"

#include "platform/AppError.h"
#include "text/IntegerText.h"
#include "xmlfile/XmlFile.h"

namespace zantor {

namespace {

std::string ReadingError(const std::filesystem::path& file, const std::string& reason) {
    return FormatMessage("Error in reading file \"%s\". %s", {file.string(), reason});
}

const char* Flag(bool ticked) {
    return ticked ? "1" : "0";
}

} // namespace

std::string SerializeCommunicationSettings(const CommunicationSettings& s) {
    const std::string texts[kPargenSettingCount] = {std::to_string(s.boud0), std::to_string(s.boud1),
                                                    std::to_string(s.type),  Flag(s.positive),
                                                    Flag(s.baudDipC0),       Flag(s.baudDipC1)};
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kPargenRoot);
    for (std::size_t i = 0; i < kPargenSettingCount; ++i)
        xml::AppendTextElement(root, kPargenElements[i], texts[i]);
    return xml::Serialize(doc);
}

std::int32_t PargenValues::Strict(PargenSetting setting) const {
    const PargenEntry& entry = (*this)[setting];
    if (!entry.present)
        throw AppError(ReadingError(file, "The setting at position " +
                                              std::to_string(static_cast<std::size_t>(setting)) +
                                              " is missing: six settings are needed"));
    if (!entry.value) throw AppError(IntegerText::InvalidMessage(entry.text));
    return *entry.value;
}

std::int32_t PargenValues::WithDefault(PargenSetting setting, std::int32_t fallback) const {
    const PargenEntry& entry = (*this)[setting];
    if (!entry.present) Strict(setting);
    return entry.value.value_or(fallback);
}

PargenValues ReadPargenValues(pugi::xml_node root) {
    PargenValues values;
    pugi::xml_node child = root.first_child();
    for (PargenEntry& entry : values.entries) {
        if (!child) break;
        entry.present = true;
        entry.text = xml::Text(child);
        entry.value = IntegerText::Parse(entry.text);
        child = child.next_sibling();
    }
    return values;
}

PargenValues ReadPargenFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    xml::Load(doc, file);
    pugi::xml_node root = doc.document_element();
    if (!root) throw AppError(ReadingError(file, "The document has no root element"));
    PargenValues values = ReadPargenValues(root);
    values.file = file;
    return values;
}

} // namespace zantor
