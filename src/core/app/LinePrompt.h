#pragma once

#include <string>

namespace zantor {

// What the one-line dialog shows and does. It serves two uses: naming a new project
// and, for the XML tool, editing one text.
class LinePrompt {
public:
    virtual ~LinePrompt() = default;

    // What the edit field holds.
    std::string text;

    virtual std::string Caption() const = 0;
    virtual bool LabelVisible() const = 0;
    // Each time the dialog is shown.
    virtual void Show() {}
    // OK; returns whether the dialog may close.
    virtual bool Ok() = 0;
    // Cancel: always allowed to close, nothing changes.
    bool Cancel() { return true; }
};

// "Edit XML": the caller puts a text into the field, shows the dialog and, after OK, takes the edited
// text back.
class EditXmlPrompt : public LinePrompt {
public:
    std::string Caption() const override { return "Edit XML"; }
    bool LabelVisible() const override { return false; }
    bool Ok() override { return true; }
};

} // namespace zantor
