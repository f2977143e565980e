#pragma once

#include "xmlfile/XmlDocument.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zantor {

// Baud rates in kbit/s; a port's rate is stored as its index in this list.
inline constexpr std::array<const char*, 9> kBaudRates = {"10",  "20",  "50",  "100", "125",
                                                          "250", "500", "800", "1000"};

inline constexpr const char* kPargenRoot = "ParametriGenerali";

// The six settings of pargen.xml. Every reader takes them by position, so this order is the format.
enum class PargenSetting : std::size_t { Boud0, Boud1, Type, Positive, BaudDipC0, BaudDipC1 };
inline constexpr std::size_t kPargenSettingCount = 6;
inline constexpr std::array<const char*, kPargenSettingCount> kPargenElements = {
    "Boud0", "Boud1", "Type", "Positive", "Baud_Dip_C0", "Baud_Dip_C1"};

constexpr const char* ElementName(PargenSetting setting) {
    return kPargenElements[static_cast<std::size_t>(setting)];
}

// The six values as the settings window holds them, in file order. -1 stands for "nothing selected".
struct CommunicationSettings {
    int boud0 = 5;
    int boud1 = 5;
    int type = 0;
    bool positive = false;
    bool baudDipC0 = false;
    bool baudDipC1 = false;

    bool operator==(const CommunicationSettings&) const = default;
};

// pargen.xml as the program writes it: the root and six elements in their fixed order.
std::string SerializeCommunicationSettings(const CommunicationSettings& settings);

// One position of pargen.xml as the file holds it.
struct PargenEntry {
    bool present = false;              // the root has a child node at this position
    std::string text;                  // that node's text
    std::optional<std::int32_t> value; // the text as IntegerText; empty when it is not one
};

// What a read found, position by position; nothing is clamped or defaulted here; each reader
// decides what a value outside its range means.
class PargenValues {
public:
    std::filesystem::path file; // named in the messages; empty when read from a node
    std::array<PargenEntry, kPargenSettingCount> entries;

    const PargenEntry& operator[](PargenSetting setting) const {
        return entries[static_cast<std::size_t>(setting)];
    }
    // The value; throws AppError when the position is missing or its text is not an integer.
    std::int32_t Strict(PargenSetting setting) const;
    // The value, or fallback for a text that is not an integer; throws AppError when missing.
    std::int32_t WithDefault(PargenSetting setting, std::int32_t fallback) const;
};

// The one reader: the root's child nodes by position (names are not looked at). Never throws.
PargenValues ReadPargenValues(xml::Node root);

// Loads the file and reads it; throws AppError naming the file when it cannot be read, is not
// well-formed or has no root element.
PargenValues ReadPargenFile(const std::filesystem::path& file);

} // namespace zantor
