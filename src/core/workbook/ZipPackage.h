#pragma once

// The parts of a zip-packed workbook (.xlsx, .ods), read whole and within the size limit.

#include "xmlfile/XmlDocument.h"

#include <filesystem>
#include <functional>
#include <memory>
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
    // The part parsed as XML; fails as Read does, and when it is not well-formed or declares a document
    // type (no workbook part has one), with the parser's reason, line and column.
    xml::Document LoadXml(const std::string& name, const xml::ReadOptions& options = {}) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::filesystem::path file_;
    std::unique_ptr<zip, Closer> zip_;
};

// The part of an element's or attribute's name after its namespace prefix.
std::string_view LocalName(std::string_view name);
// The first child element with this local name, or none.
xml::Node ChildByLocalName(xml::Node parent, std::string_view local);
// The first attribute with this local name, or none.
xml::Attribute AttributeByLocalName(xml::Node node, std::string_view local);

} // namespace zantor::workbook
