// The quick scan of table files beside pugixml: whatever text the scan takes, pugixml must read without
// error to the same elements and attributes, or a table would read differently by the way it was read.

#include "FuzzSupport.h"

#include "../tests/support/FlatXmlCompare.h"
#include "platform/AppError.h"
#include "xmlfile/FlatXml.h"
#include "xmlfile/XmlFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    xml::FlatDocument flat;
    if (!flat.Scan(text.c_str(), text.size())) return 0;
    pugi::xml_document full;
    try {
        xml::LoadFromText(full, text);
    } catch (const AppError& e) {
        std::fprintf(stderr, "the scan took a text pugixml refuses: %s\n", e.what());
        std::abort();
    }
    const std::string difference = test::FlatTreeDifference(full.document_element(), flat.document_element());
    if (!difference.empty()) {
        std::fprintf(stderr, "the scan and pugixml differ at %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
