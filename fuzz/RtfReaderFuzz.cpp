// The help window's reader on any bytes: rich text, or plain text where it is not.

#include "FuzzSupport.h"

#include "text/TextEncoding.h"
#include "tools/HelpForm.h"
#include "tools/RtfReader.h"

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);
    const RtfDocument document = ReadRtf(bytes);
    for (const RtfParagraph& paragraph : document.paragraphs)
        for (const RtfRun& run : paragraph.runs)
            if (!text::IsValidUtf8(run.text)) fuzz::Broken("a run's text is not UTF-8");
    if (!text::IsValidUtf8(RtfToHtml(document))) fuzz::Broken("the HTML is not UTF-8");
    if (!text::IsValidUtf8(PlainTextFromBytes(bytes))) fuzz::Broken("the plain text is not UTF-8");
    return 0;
}
