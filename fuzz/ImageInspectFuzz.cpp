// The reader of `inspect` on any file: a bank image or a firmware file, its banks read back and
// compared with a build.

#include "FuzzSupport.h"

#include "image/ImageInspect.h"
#include "platform/AppError.h"

using namespace zantor;

namespace {

// What inspect prints of a bank, touched so that every field is formed.
std::size_t Describe(const BankContents& bank) {
    std::size_t length = DescribeBaudCode(bank.settings.baudCode).size() +
                         DescribeNetworkType(bank.settings.networkType).size();
    if (bank.type) {
        for (const TableEntry& e : bank.entries)
            length += HexCobId(e.original, *bank.type).size() + HexCobId(e.replacement, *bank.type).size();
    }
    for (const std::uint32_t id : bank.mapOnly)
        length += HexCobId(id, NetworkType::Can20A).size();
    for (const std::uint32_t id : bank.tableOnly)
        length += HexCobId(id, NetworkType::Can20A).size();
    for (const std::string& fault : bank.faults)
        if (fault.empty()) fuzz::Broken("a fault without a word");
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::Scratch() / "image";
    fuzz::WriteFile(file, fuzz::Bytes(data, size));

    ImageFile image;
    try {
        image = ReadImageFile(file);
    } catch (const AppError&) {
        return 0;
    }
    const BankContents bank1 = ReadBank1(image.bank1);
    Describe(bank1);
    if (image.bank2) ReadBank2(*image.bank2, bank1);

    // The banks found, as the build: nothing differs but the order of pairs, which a build always
    // writes ascending. One byte changed: at least one difference.
    BankSet same;
    same.banks[0] = image.bank1;
    if (image.bank2) same.banks[1] = *image.bank2;
    for (const ImageDifference& d : CompareImage(same, image))
        if (d.what != "pair order") fuzz::Broken("equal banks reported as different");

    BankSet other = same;
    const std::size_t offset = size % kBankSize;
    BankImage& changed = image.bank2 && size % 2 == 1 ? other.banks[1] : other.banks[0];
    changed[offset] = static_cast<std::uint8_t>(changed[offset] ^ (1u << (size % 8)));
    const std::vector<ImageDifference> differences = CompareImage(other, image);
    if (differences.empty()) fuzz::Broken("a changed byte not reported");
    for (const ImageDifference& d : differences)
        if (d.what.empty()) fuzz::Broken("a difference that names nothing");
    return 0;
}
