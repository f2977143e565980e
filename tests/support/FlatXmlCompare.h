#pragma once

// Whether the quick scan read a text to the same elements and attributes as pugixml, for the tests and
// the fuzz target that hold the two side by side.

#include "xmlfile/FlatXml.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace zantor::test {

// Empty when the trees agree; else where they first part.
inline std::string FlatTreeDifference(pugi::xml_node full, xml::FlatNode flat,
                                      const std::string& where = "") {
    const std::string here = where + "/" + full.name();
    if (full.type() != pugi::node_element) return here + ": pugixml holds a node that is no element";
    if (std::string_view(full.name()) != flat.name())
        return here + ": named \"" + std::string(flat.name()) + "\" by the scan";
    pugi::xml_attribute a = full.first_attribute();
    xml::FlatAttribute b = flat.first_attribute();
    for (; a && b; a = a.next_attribute(), b = b.next_attribute()) {
        if (std::string_view(a.name()) != b.name() || std::string_view(a.value()) != b.value())
            return here + ": attribute " + a.name() + "=\"" + a.value() + "\" read by the scan as " +
                   std::string(b.name()) + "=\"" + std::string(b.value()) + "\"";
    }
    if (a || b) return here + ": a different number of attributes";
    pugi::xml_node c = full.first_child();
    xml::FlatNode d = flat.first_child();
    for (; c && d; c = c.next_sibling(), d = d.next_sibling())
        if (std::string difference = FlatTreeDifference(c, d, here); !difference.empty()) return difference;
    if (c || d) return here + ": a different number of children";
    return {};
}

} // namespace zantor::test
