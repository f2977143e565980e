#include "workbook/ZipPackage.h"

#include "workbook/SheetBuilder.h"

#include <string>
#include <type_traits>

#include <dlfcn.h>
#include <zip.h>

namespace zantor::workbook {

namespace {

// libzip is opened when the first zip-packed workbook is read, not when the program starts: it brings
// libcrypto, whose thousands of symbols every start of the program would otherwise bind, for a
// workbook read now and then.
struct ZipLibrary {
    std::string failure; // empty when every function was found
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_name_locate) nameLocate = nullptr;
    decltype(&::zip_fopen_index) fopenIndex = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_file_strerror) fileStrerror = nullptr;
    decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&::zip_error_strerror) errorStrerror = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;

    ZipLibrary() {
        void* library = ::dlopen(ZANTOR_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = ::dlerror();
            return;
        }
        const auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            if (!function && failure.empty()) failure = std::string(ZANTOR_LIBZIP_SONAME) + " lacks " + name;
        };
        find(open, "zip_open");
        find(discard, "zip_discard");
        find(nameLocate, "zip_name_locate");
        find(fopenIndex, "zip_fopen_index");
        find(fread, "zip_fread");
        find(fclose, "zip_fclose");
        find(strerror, "zip_strerror");
        find(fileStrerror, "zip_file_strerror");
        find(errorInitWithCode, "zip_error_init_with_code");
        find(errorStrerror, "zip_error_strerror");
        find(errorFini, "zip_error_fini");
    }
};

const ZipLibrary& Zip() {
    static const ZipLibrary library;
    return library;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { Zip().fclose(file); }
};

} // namespace

void ZipPackage::Closer::operator()(zip* archive) const {
    Zip().discard(archive);
}

ZipPackage::ZipPackage(const std::filesystem::path& file) : file_(file) {
    const ZipLibrary& z = Zip();
    if (!z.failure.empty()) Fail(file_, "the zip library cannot be loaded (" + z.failure + ")");
    int code = 0;
    zip_ = std::unique_ptr<zip, Closer>(z.open(file.c_str(), ZIP_RDONLY, &code));
    if (!zip_) {
        zip_error_t error;
        z.errorInitWithCode(&error, code);
        std::string reason = std::string("the zip archive is damaged (") + z.errorStrerror(&error) + ")";
        z.errorFini(&error);
        Fail(file_, reason);
    }
}

bool ZipPackage::Has(const std::string& name) const {
    return Zip().nameLocate(zip_.get(), name.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string ZipPackage::Read(const std::string& name) const {
    std::string bytes;
    ReadChunks(name, [&](std::string_view chunk) { bytes += chunk; });
    return bytes;
}

void ZipPackage::ReadChunks(const std::string& name,
                            const std::function<void(std::string_view)>& chunk) const {
    const ZipLibrary& z = Zip();
    const zip_int64_t index = z.nameLocate(zip_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) Fail(file_, "it has no part " + name);
    std::unique_ptr<zip_file_t, FileCloser> part(z.fopenIndex(zip_.get(), index, 0));
    if (!part) Fail(file_, "the part " + name + " cannot be unpacked (" + z.strerror(zip_.get()) + ")");

    // Read to the end rather than trust the size the archive states.
    std::uint64_t total = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = z.fread(part.get(), buffer, sizeof buffer);
        if (n < 0) Fail(file_, "the part " + name + " is damaged (" + z.fileStrerror(part.get()) + ")");
        if (n == 0) break;
        if (static_cast<zip_uint64_t>(n) > kMaxPartBytes - total)
            Fail(file_,
                 "the part " + name + " is larger than " + std::to_string(kMaxPartBytes >> 20) + " MiB");
        total += static_cast<std::uint64_t>(n);
        chunk(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

void ZipPackage::LoadXml(pugi::xml_document& doc, const std::string& name, unsigned options) const {
    const std::string bytes = Read(name);
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result)
        Fail(file_, "the part " + name + " is not well-formed XML (" + result.description() + " at byte " +
                        std::to_string(result.offset) + ")");
}

std::string_view LocalName(const char* name) {
    std::string_view text(name);
    const std::size_t colon = text.rfind(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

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
