#pragma once

#include "app/LinePrompt.h"

#include <functional>
#include <string>
#include <vector>

namespace zantor {

class Workspace;
class Prompter;

// "New project": asks for the name, creates the folder and its default files, and opens it.
class NewProjectForm : public LinePrompt {
public:
    static constexpr const char* kNameHoldsSeparator =
        "Name project not valid: a project name cannot hold \"/\" or \"\\\", as a project is a folder "
        "directly in the PROJECTS folder";

    static constexpr const char* kNameNotText =
        "Name project not valid: a project name must be text, without control characters such as a line "
        "break or a tab";
    static constexpr const char* kNameEdgeSpaces =
        "Name project not valid: a project name cannot begin or end with a space";

    NewProjectForm(Workspace& workspace, Prompter& prompter);

    // Writers of a new project's default files, called in the order they were added.
    void AddDefaultFileWriter(std::function<void()> writer);

    // Set by the main window before each showing.
    std::string destinationFolder;
    // The name taken from the edit field on OK.
    std::string enteredName;

    std::string Caption() const override { return "New project"; }
    bool LabelVisible() const override { return true; }
    // Starts with an empty field.
    void Show() override;
    // Creates the project; false keeps the dialog open with the typed name.
    bool Ok() override;
    // The dialog shown over the destination, the name typed and OK pressed, as the command line does it.
    bool Create(const std::string& destination, const std::string& name);

private:
    Workspace& workspace_;
    Prompter& prompter_;
    std::vector<std::function<void()>> defaultFileWriters_;
};

} // namespace zantor
