/*
 * Opens a zip archive read-only with libzip and serves its entries as raw bytes or as parsed
 * pugixml documents. Read and LoadXml both go through ReadChunks, which streams an entry in 64 KiB
 * chunks and caps its total size at kMaxPartBytes. Each failure reports through Fail with the
 * archive's path. The free helpers match XML element and attribute names by their part after any
 * namespace prefix.
 */
#include "canopen/workbook/ZipPackage.h"

#include "canopen/workbook/SheetBuilder.h"

#include <zip.h>

namespace zantor::workbook {

namespace {

struct FileCloser {
    // The entry is closed when its unique_ptr goes out of scope, even when Fail leaves the loop
    // early.
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

void ZipPackage::Closer::operator()(zip* archive) const {
    // zip_discard frees the archive without writing anything back, which suits a read-only
    // archive.
    zip_discard(archive);
}

ZipPackage::ZipPackage(const std::filesystem::path& file) : file_(file) {
    int code = 0;
    // On failure, zip_open returns null and leaves a libzip error code in code, which is turned
    // into the message below.
    zip_ = std::unique_ptr<zip, Closer>(zip_open(file.c_str(), ZIP_RDONLY, &code));
    if (!zip_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string reason = std::string("the zip archive is damaged (") + zip_error_strerror(&error) + ")";
        zip_error_fini(&error);
        Fail(file_, reason);
    }
}

bool ZipPackage::Has(const std::string& name) const {
    // Names are located ignoring case, both here and in ReadChunks.
    return zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string ZipPackage::Read(const std::string& name) const {
    std::string bytes;
    ReadChunks(name, [&](std::string_view chunk) { bytes += chunk; });
    return bytes;
}

void ZipPackage::ReadChunks(const std::string& name,
                            const std::function<void(std::string_view)>& chunk) const {
    const zip_int64_t index = zip_name_locate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) Fail(file_, "it has no part " + name);
    std::unique_ptr<zip_file_t, FileCloser> part(zip_fopen_index(zip_.get(), index, 0));
    if (!part) Fail(file_, "the part " + name + " cannot be unpacked (" + zip_strerror(zip_.get()) + ")");

    // Read to the end rather than trust the size the archive states.
    std::uint64_t total = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(part.get(), buffer, sizeof buffer);
        if (n < 0) Fail(file_, "the part " + name + " is damaged (" + zip_file_strerror(part.get()) + ")");
        if (n == 0) break;
        // Comparing n with the allowance still left, rather than total + n with the limit, cannot
        // overflow, because total never exceeds kMaxPartBytes.
        if (static_cast<zip_uint64_t>(n) > kMaxPartBytes - total)
            Fail(file_,
                 "the part " + name + " is larger than " + std::to_string(kMaxPartBytes >> 20) + " MiB");
        total += static_cast<std::uint64_t>(n);
        chunk(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

void ZipPackage::LoadXml(pugi::xml_document& doc, const std::string& name, unsigned options) const {
    // The whole part is read into memory before parsing, and pugixml detects the encoding from the
    // bytes.
    const std::string bytes = Read(name);
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result)
        Fail(file_, "the part " + name + " is not well-formed XML (" + result.description() + " at byte " +
                        std::to_string(result.offset) + ")");
}

// "x:sheet" gives "sheet"; a name without a colon is returned whole.
std::string_view LocalName(const char* name) {
    std::string_view text(name);
    const std::size_t colon = text.rfind(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

// The first matching element child is returned, or a null node when there is none.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child.name()) == local) return child;
    return {};
}

pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute())
        if (LocalName(attribute.name()) == local) return attribute;
    return {};
}

} // namespace zantor::workbook
