#include "settings/PargenFile.h"

#include "platform/AppError.h"
#include "text/IntegerText.h"
#include "xmlfile/XmlFile.h"

namespace zantor {

namespace {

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
    const std::string position = std::to_string(static_cast<std::size_t>(setting));
    if (!entry.present) {
        std::string reason = "The setting at position " + position + " is missing: six settings are needed";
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
    if (!root) throw AppError(xml::ReadingError(file, "The document has no root element"));
    PargenValues values = ReadPargenValues(root);
    values.file = file;
    return values;
}

} // namespace zantor
