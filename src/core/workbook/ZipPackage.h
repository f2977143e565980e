#pragma once

// The parts of a zip-packed workbook (.xlsx, .ods), read whole and within the size limit.

#include <filesystem>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

struct zip;

namespace zantor::workbook {

class ZipPackage {
public:
    // Fails when the file is not a readable zip archive.
    explicit ZipPackage(const std::filesystem::path& file);

    const std::filesystem::path& File() const { return file_; }
    // Part names are compared without regard to case, as packages require.
    bool Has(const std::string& name) const;
    // The unpacked part; fails when it is missing, damaged or beyond kMaxPartBytes.
    std::string Read(const std::string& name) const;
    // The same, handed over in pieces as it is unpacked, so a large part is never held whole.
    void ReadChunks(const std::string& name, const std::function<void(std::string_view)>& chunk) const;
    // The part parsed as XML with pugixml's options; fails when it is not well-formed.
    void LoadXml(pugi::xml_document& doc, const std::string& name, unsigned options) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::filesystem::path file_;
    std::unique_ptr<zip, Closer> zip_;
};

// The part of an element's or attribute's name after its namespace prefix.
std::string_view LocalName(const char* name);
// The first child element with this local name, or an empty node.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local);
// The first attribute with this local name, or an empty attribute.
pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view local);

} // namespace zantor::workbook
