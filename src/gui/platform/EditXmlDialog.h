#pragma once

namespace zantor {
class EditXmlPrompt;
}

namespace zantor::gui {

// The one-line dialog as the XML tool borrows it: the tool lives beside the application's windows,
// not above them, so it sees the dialog only through this.
class EditXmlDialog {
public:
    // The text shown and, after OK, edited.
    virtual EditXmlPrompt& editXml() = 0;
    // Shows the dialog modally in its "Edit XML" mode; true when it closed with OK.
    virtual bool execEditXml() = 0;

protected:
    ~EditXmlDialog() = default;
};

} // namespace zantor::gui
