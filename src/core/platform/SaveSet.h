#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace zantor {

// How a file of a save set takes the place of its target.
enum class SaveKind {
    // A file the user keeps (a project file, the settings file): a symbolic link at its name is followed
    // and the file it points to is replaced, the link staying as it was. The new file keeps the
    // permission bits of the one it replaces, and a write-protected file is refused.
    Kept,
    // A file the program makes from others (the bank files, bankg.c, the new firmware): it never writes
    // through a link (a link at its name is replaced by the file itself), never lands outside the set's
    // folder (a folder on its way that is a link out of it is refused) and never replaces one of the
    // set's inputs.
    Generated,
};

// Files saved as one: every target is checked first; then each file is written whole beside its target
// and all of them are flushed side by side; only then is each put in place, and each folder flushed
// once. So a refusal or a failed write leaves every target as it was, and a finished set survives a
// power cut. Anything at a target's name that is not a regular file (a folder, a pipe) is refused with
// its name. Temporaries that stopped writers left beside the targets are removed.
//
// The bytes are not copied: they must stay valid until Commit returns.
class SaveSet {
public:
    // Generated files must lie inside `folder` (the project folder); a set without one takes Kept files
    // only.
    explicit SaveSet(std::filesystem::path folder = {});

    // A file the set's files are made from: no file of the set may replace it.
    void AddInput(const std::filesystem::path& file);

    void Add(const std::filesystem::path& target, std::string_view bytes, SaveKind kind = SaveKind::Kept);
    // A file given as runs written one after the other, without joining them first.
    void Add(const std::filesystem::path& target, std::vector<std::string_view> runs,
             SaveKind kind = SaveKind::Kept);

    // Throws AppError "Cannot create file "<path>". <reason>" naming the first file refused or failed;
    // when a replacement fails after others were made, the text also names those.
    void Commit();

private:
    struct File {
        std::filesystem::path target;
        std::vector<std::string_view> runs;
        SaveKind kind;
    };
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> inputs_;
    std::vector<File> files_;
};

} // namespace zantor
