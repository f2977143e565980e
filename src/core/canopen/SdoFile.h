#pragma once

// sdo.xml: the SDO access entries of both directions in one list, told apart by bit 0 of conf.

#include "canopen/TableFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor::canopen {

inline constexpr const char* kSdoRoot = "sdo";

// One entry; the texts exactly as typed or read.
struct SdoEntry {
    enum Field { IndexA, SubindexA, DevIdB, IndexB, SubindexB, NbyteB, Mnemonico, FieldCount };
    std::size_t direction = 0; // 0: the request arrives on CAN 0; 1: on CAN 1
    bool rw = false;
    std::array<std::string, FieldCount> fields;

    bool operator==(const SdoEntry&) const = default;
};

// The attributes of a row after conf, in their order.
inline constexpr std::array<const char*, SdoEntry::FieldCount> kSdoAttributes = {
    "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB", "mnemonico"};

// conf: bit 0 set for direction 1, bit 4 the RW flag; written only as 0, 16, 1 or 17.
inline constexpr DirectionAndFlag kConf{1, 1, 16};

enum class SdoRead {
    Entries, // every attribute but mnemonico is required (an older file may lack it)
    Keys,    // only conf, IndexA and SubindexA are read: the stored-PDO editor's check list
};

// The entries in file order, each with its direction from its own conf. Never throws.
TableRows<SdoEntry> ReadSdoFile(const std::filesystem::path& file, SdoRead what = SdoRead::Entries);

// The order a direction's entries are written in: ascending by the low 16 bits of IndexA, then of
// SubindexA (a text that is no integer counts as 0), entries with equal keys in their given order.
std::vector<std::size_t> SdoFileOrder(const std::vector<std::array<std::string, 2>>& indexAndSubindex);

// The file's text, the entries in the order given (direction 0 first, each sorted, as the editor saves).
std::string SerializeSdo(const std::vector<SdoEntry>& entries);
// Writes the file atomically; throws AppError when it cannot.
void WriteSdoFile(const std::filesystem::path& file, const std::vector<SdoEntry>& entries);

} // namespace zantor::canopen
