#pragma once

// emcyword.xml: the EMCY words of both bus sides, told apart by extdata.

#include "canopen/TableFile.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantor {

// The definition of one bit of an EMCY word: two mask bytes and the packed position value.
struct ClEbm {
    std::string b0;
    std::string b1;
    std::string poscomp;
    bool operator==(const ClEbm&) const = default;
};

// A 16-bit word built from the EMCY messages of one producer, with the SDO entry it stands for.
struct TClWEmcy {
    static constexpr std::size_t kBitCount = 16;
    std::string index_addrm;
    std::string subindex;
    std::string devid;
    std::array<ClEbm, kBitCount> bits;
    bool operator==(const TClWEmcy&) const = default;
};

// poscomp from "Emcy byte 1" and "Emcy Byte 2": the low 16 bits of e1 * 16 + e2, in decimal. Throws
// AppError "'<text>' is not a valid integer value" for a text that is no integer.
std::string PackPoscomp(std::string_view e1, std::string_view e2);
// The two numbers shown for a poscomp: its low 16 bits divided by 16, and the rest. Throws as above.
std::pair<std::string, std::string> UnpackPoscomp(std::string_view poscomp);

// The 52 attribute names of a row of emcyword.xml, in their order; by position also the import's columns.
const std::vector<std::string>& EmcyWordAttributes();

namespace canopen {

inline constexpr const char* kEmcyWordRoot = "emcyword";
inline constexpr std::size_t kEmcyWordLists = 2;

struct EmcyWordEntry {
    std::size_t list = 0; // extdata: 0 for page "Can0", 1 for page "Can1"
    TClWEmcy word;
    bool operator==(const EmcyWordEntry&) const = default;
};

// A word from the 52 values in attribute order; extdata (the third) is left to the caller.
TClWEmcy WordFromValues(const std::vector<std::string>& values);
TClWEmcy WordFromValues(std::span<const std::string_view> values);
// The 52 values of a word in attribute order, with the extdata given.
std::vector<std::string> ValuesOfWord(const TClWEmcy& word, const std::string& extdata);

// The words in file order. A row whose extdata is neither 0 nor 1 belongs to no list: it is passed
// over and named in the read's passedOver. Never throws.
TableRows<EmcyWordEntry> ReadEmcyWordFile(const std::filesystem::path& file);

// The file's text, the words in the order given (list 0 first, each sorted by key, as saved).
std::string SerializeEmcyWord(const std::vector<EmcyWordEntry>& entries);
// Writes the file atomically; throws AppError when it cannot.
void WriteEmcyWordFile(const std::filesystem::path& file, const std::vector<EmcyWordEntry>& entries);

} // namespace canopen
} // namespace zantor
