/*
 * Reads workbook parts from a zip archive through libzip. The archive is opened read-only once,
 * and parts are found by case-insensitive name and unpacked in 64 KiB pieces against a running
 * size limit. Read gathers the pieces and LoadXml parses what Read returns. The name helpers pick
 * elements and attributes by local name. Each failure goes through Fail with the file's path.
 */
#include "workbook/ZipPackage.h"

#include "workbook/SheetBuilder.h"
#include "xmlfile/XmlParser.h"

#include <string>

#include <zip.h>

namespace zantor::workbook {

namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

void ZipPackage::Closer::operator()(zip* archive) const {
    // zip_discard closes the archive without writing anything back.
    zip_discard(archive);
}

ZipPackage::ZipPackage(const std::filesystem::path& file) : file_(file) {
    int code = 0;
    // When opening fails, libzip leaves its reason in code, which is turned into text below.
    zip_ = std::unique_ptr<zip, Closer>(zip_open(file.string().c_str(), ZIP_RDONLY, &code));
    if (!zip_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string reason = std::string("the zip archive is damaged (") + zip_error_strerror(&error) + ")";
        zip_error_fini(&error);
        Fail(file_, reason);
    }
}

bool ZipPackage::Has(const std::string& name) const {
    // ZIP_FL_NOCASE lets "XL/Workbook.xml" find "xl/workbook.xml".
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
    std::unique_ptr<zip_file_t, FileCloser> part(zip_fopen_index(zip_.get(), zip_uint64_t(index), 0));
    if (!part) Fail(file_, "the part " + name + " cannot be unpacked (" + zip_strerror(zip_.get()) + ")");

    // Read to the end rather than trust the size the archive states.
    std::uint64_t total = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(part.get(), buffer, sizeof buffer);
        if (n < 0) Fail(file_, "the part " + name + " is damaged (" + zip_file_strerror(part.get()) + ")");
        if (n == 0) break;
        // Written as n > limit - total so the sum cannot wrap; total never exceeds kMaxPartBytes,
        // because each addition is checked first.
        if (static_cast<zip_uint64_t>(n) > kMaxPartBytes - total)
            Fail(file_,
                 "the part " + name + " is larger than " + std::to_string(kMaxPartBytes >> 20) + " MiB");
        total += static_cast<std::uint64_t>(n);
        // The view points into buffer and is valid only during the call.
        chunk(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

xml::Document ZipPackage::LoadXml(const std::string& name, const xml::ReadOptions& options) const {
    // Unlike StreamXml, this holds the whole part and then its tree.
    const std::string bytes = Read(name);
    try {
        return xml::Document::Parse(bytes, options);
    } catch (const xml::SyntaxError& e) {
        Fail(file_, "the part " + name + " is not well-formed XML (" + e.what() + ")");
    }
}

std::string_view LocalName(std::string_view name) {
    // The last colon counts: "x:sheet" gives "sheet", and a name with no colon is returned whole.
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

xml::Node ChildByLocalName(xml::Node parent, std::string_view local) {
    // A null parent gives a null node, so lookups can be chained.
    if (!parent) return {};
    for (xml::Node child = parent.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && LocalName(child.name()) == local) return child;
    return {};
}

xml::Attribute AttributeByLocalName(xml::Node node, std::string_view local) {
    if (!node) return {};
    for (xml::Attribute attribute = node.FirstAttribute(); attribute; attribute = attribute.Next())
        if (LocalName(attribute.name()) == local) return attribute;
    return {};
}

} // namespace zantor::workbook
