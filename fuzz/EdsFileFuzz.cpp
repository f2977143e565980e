// The EDS and DCF reader on any text, with and without the communication area and a node id as the
// text's length picks; every variable it gives fits an SDO entry and the table's XML file.

#include "FuzzSupport.h"

#include "canopen/EdsFile.h"
#include "platform/AppError.h"
#include "xmlfile/XmlName.h"

#include <algorithm>

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    canopen::EdsOptions options{.communicationArea = size % 2 == 1};
    if (size % 4 >= 2) options.nodeId = static_cast<int>(size % 127) + 1;
    canopen::EdsDevice device;
    try {
        device = canopen::ParseEds(text, "fuzz.eds", options);
    } catch (const AppError&) {
        return 0;
    }
    const std::uint16_t lowest = options.communicationArea ? 0x1000 : 0x2000;
    for (const canopen::EdsVariable& v : device.variables) {
        if (v.bytes < 1 || v.bytes > 8) fuzz::Broken("a variable of no size from 1 to 8");
        if (v.index < lowest || v.index > 0x9FFF) fuzz::Broken("a variable outside the areas read");
        if (v.name.empty() || xml::FindUncarried(v.name))
            fuzz::Broken("a name the table's file cannot carry");
    }
    for (const canopen::EdsUnsized& u : device.unsized)
        if (u.name.empty() || xml::FindUncarried(u.name)) fuzz::Broken("a name the message cannot carry");
    auto address = [](const auto& v) { return std::pair(v.index, v.subIndex); };
    if (!std::is_sorted(device.variables.begin(), device.variables.end(),
                        [&](const auto& a, const auto& b) { return address(a) < address(b); }))
        fuzz::Broken("variables out of order");
    return 0;
}
