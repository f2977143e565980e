/*
 * Loads a whole OLE compound file into memory and returns the bytes of its root-level streams by
 * name. The constructor checks the header and builds the allocation table from the header's list
 * and any further chain of list sectors. It then reads the directory entries and the mini
 * allocation table, and every later read uses only these in-memory tables. ReadStream searches the
 * root's child tree for the name. It then follows either the main chain in whole sectors or, below
 * the header's cutoff, the mini chain in 64-byte pieces of the root's own stream.
 */
#include "workbook/CompoundFile.h"

#include "workbook/SheetBuilder.h"

#include <algorithm>
#include <fstream>

namespace zantor::workbook {

namespace {

// The link that ends a chain in either allocation table; a chain starting on it is empty.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// A directory link to no entry; ReadStream skips it while walking the tree.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
// Only stream entries are matched by name, and entry 0 must have the root type.
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;
// The whole file is held while it is read: the workbook stream's limit and room for what else it holds.
constexpr std::uint64_t kMaxFileBytes = 2 * kMaxPartBytes;

// Lowers ASCII letters only; both names pass through it, so other characters must match exactly.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

CompoundFile::CompoundFile(const std::filesystem::path& file) : file_(file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) Fail(file_, "the file cannot be opened");
    // Opened at its end, so tellg gives the size and the limit is checked before the buffer is
    // allocated.
    const std::streamoff size = in.tellg();
    if (size < 0) Fail(file_, "the file cannot be read");
    if (static_cast<std::uint64_t>(size) > kMaxFileBytes)
        Fail(file_, "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    bytes_.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(bytes_.data(), size)) Fail(file_, "the file cannot be read");

    if (bytes_.size() < kHeaderSize || bytes_.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        Damaged("no compound file header");
    // The sector size is stored as a power of two; only 9 and 12, that is 512- and 4096-byte
    // sectors, are accepted.
    const std::uint16_t shift = U16At(bytes_, 0x1E);
    if (U16At(bytes_, 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || U16At(bytes_, 0x20) != 6)
        Damaged("an unknown header");
    sectorSize_ = std::size_t{1} << shift;
    // A last sector cut short still counts: some writers leave its unused tail out.
    sectorCount_ =
        bytes_.size() <= sectorSize_
            ? 0
            : static_cast<std::uint32_t>((bytes_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
    // Sectors after the header, rounded up: a 2000-byte file with 512-byte sectors gives (2000 -
    // 512 + 511) / 512 = 3, and the buffer is zero-padded to 512 * 4 = 2048 bytes so Sector always
    // has a full sector to return.
    bytes_.resize(sectorSize_ * (std::size_t{sectorCount_} + 1), '\0');
    miniCutoff_ = U32At(bytes_, 0x38);
    const std::uint32_t fatSectors = U32At(bytes_, 0x2C);
    // Bounding the count by the file's sectors also bounds both loops that gather the list.
    if (fatSectors > sectorCount_) Damaged("more allocation sectors than the file holds");

    // The allocation table's sectors: 109 in the header, the others in a chain of their own.
    std::vector<std::uint32_t> fatList;
    const std::size_t perSector = sectorSize_ / 4;
    for (std::size_t i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(U32At(bytes_, 0x4C + 4 * i));
    std::uint32_t difat = U32At(bytes_, 0x44);
    // Each further list sector holds perSector - 1 entries (127 with 512-byte sectors) and, in its
    // last slot, the next list sector; more hops than sectors means the chain loops.
    for (std::uint32_t hops = 0; fatList.size() < fatSectors; ++hops) {
        if (hops > sectorCount_ || difat >= sectorCount_) Damaged("a broken chain of allocation sectors");
        const std::string_view sector = Sector(difat);
        for (std::size_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(U32At(sector, 4 * i));
        difat = U32At(sector, 4 * (perSector - 1));
    }
    // The table holds one link per sector of the file, indexed by sector number.
    fat_.reserve(fatList.size() * perSector);
    for (const std::uint32_t s : fatList) {
        if (s >= sectorCount_) Damaged("an allocation sector outside the file");
        const std::string_view sector = Sector(s);
        for (std::size_t i = 0; i < perSector; ++i)
            fat_.push_back(U32At(sector, 4 * i));
    }

    // UINT64_MAX reads the directory's whole chain untrimmed; a partial trailing entry is dropped
    // by the loop's bound.
    const std::string directory = ReadChain(U32At(bytes_, 0x30), UINT64_MAX);
    for (std::size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
        Entry entry;
        // The stored length is in bytes and includes the terminating zero, capped at the 64-byte
        // name field; trailing zeros are trimmed below.
        const std::size_t nameBytes = std::min<std::size_t>(U16At(directory, at + 64), 64);
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
            entry.name += static_cast<char16_t>(U16At(directory, at + i));
        while (!entry.name.empty() && entry.name.back() == u'\0')
            entry.name.pop_back();
        entry.type = static_cast<std::uint8_t>(directory[at + 66]);
        entry.left = U32At(directory, at + 68);
        entry.right = U32At(directory, at + 72);
        entry.child = U32At(directory, at + 76);
        entry.start = U32At(directory, at + 116);
        // Files with 512-byte sectors may leave garbage in the size's high half.
        entry.size = U32At(directory, at + 120);
        // With 4096-byte sectors the upper half joins, and ReadStream's limit refuses any size too
        // large.
        if (sectorSize_ != 512) entry.size |= static_cast<std::uint64_t>(U32At(directory, at + 124)) << 32;
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty() || entries_[0].type != kRoot) Damaged("no root storage");

    const std::uint32_t miniFatSectors = U32At(bytes_, 0x40);
    if (miniFatSectors > sectorCount_) Damaged("more mini allocation sectors than the file holds");
    // With no mini sectors the table stays empty, so any mini chain other than an empty one fails
    // in Chain.
    const std::string miniFat =
        miniFatSectors ? ReadChain(U32At(bytes_, 0x3C), std::uint64_t{miniFatSectors} * sectorSize_) : "";
    for (std::size_t at = 0; at + 4 <= miniFat.size(); at += 4)
        miniFat_.push_back(U32At(miniFat, at));
}

void CompoundFile::Damaged(const std::string& what) const {
    Fail(file_, "its compound file structure is damaged (" + what + ")");
}

std::string_view CompoundFile::Sector(std::uint32_t sector) const {
    // Sector n follows the header's slot: sector 0 of a file with 512-byte sectors starts at byte
    // 512.
    const std::size_t at = (std::size_t{sector} + 1) * sectorSize_;
    if (sector >= sectorCount_ || at >= bytes_.size()) Damaged("a sector outside the file");
    return std::string_view(bytes_).substr(at, sectorSize_);
}

std::vector<std::uint32_t> CompoundFile::Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                               std::size_t limit) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t s = start; s != kEndOfChain;) {
        // A chain longer than limit must revisit a sector, so the limit turns a loop into an error
        // instead of an endless walk.
        if (s >= table.size() || chain.size() >= limit) Damaged("a broken or looping sector chain");
        chain.push_back(s);
        s = table[s];
    }
    return chain;
}

std::string CompoundFile::ReadChain(std::uint32_t start, std::uint64_t size) const {
    std::string out;
    // Whole sectors are appended until size is reached, then trimmed: a 1000-byte stream in
    // 512-byte sectors reads 1024 bytes, cut back to 1000.
    for (const std::uint32_t s : Chain(start, fat_, sectorCount_)) {
        if (out.size() >= size) break;
        const std::string_view sector = Sector(s);
        out.append(sector.data(), sector.size());
    }
    if (size != UINT64_MAX) {
        if (out.size() < size) Damaged("a stream shorter than its size");
        out.resize(static_cast<std::size_t>(size));
    }
    return out;
}

std::optional<std::string> CompoundFile::ReadStream(std::string_view name) const {
    // The root's children form a tree through their left and right links.
    const Entry* found = nullptr;
    // Only left and right links are followed from the root's child, never a storage's own child,
    // so only streams directly in the root match.
    std::vector<std::uint32_t> pending{entries_[0].child};
    std::vector<bool> seen(entries_.size());
    while (!pending.empty() && !found) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == kNoStream) continue;
        // A link past the table, or an entry reached twice, means a damaged tree; seen also keeps
        // a cycle from looping.
        if (id >= entries_.size() || seen[id]) Damaged("a broken directory");
        seen[id] = true;
        const Entry& entry = entries_[id];
        if (entry.type == kStream && entry.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), entry.name.begin(),
                       [](char a, char16_t b) { return Lower(static_cast<char16_t>(a)) == Lower(b); }))
            found = &entry;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    if (!found) return std::nullopt;
    // Checked before any sector is read, so an oversized stream is refused without reading it.
    if (found->size > kMaxPartBytes)
        Fail(file_, "its stream " + std::string(name) + " is larger than " +
                        std::to_string(kMaxPartBytes >> 20) + " MiB");
    if (found->size >= miniCutoff_) return ReadChain(found->start, found->size);

    // A small stream lies in 64-byte sectors of the mini stream, which is the root's own stream.
    const std::string mini =
        ReadChain(entries_[0].start, std::min<std::uint64_t>(entries_[0].size, kMaxPartBytes));
    std::string out;
    for (const std::uint32_t s : Chain(found->start, miniFat_, miniFat_.size())) {
        if (out.size() >= found->size) break;
        // Mini sector s holds bytes s * 64 up to s * 64 + 63: a 100-byte stream takes two mini
        // sectors, 128 bytes, trimmed to 100 below.
        if ((std::size_t{s} + 1) * 64 > mini.size()) Damaged("a mini sector outside the mini stream");
        out.append(mini, std::size_t{s} * 64, 64);
    }
    if (out.size() < found->size) Damaged("a stream shorter than its size");
    out.resize(static_cast<std::size_t>(found->size));
    return out;
}

} // namespace zantor::workbook
