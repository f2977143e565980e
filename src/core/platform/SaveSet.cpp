#include "platform/SaveSet.h"

#include "platform/AppError.h"
#include "platform/NativeFiles.h"

#include <algorithm>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

namespace zantor {

namespace fs = std::filesystem;

namespace {

class NotRegularCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "zantor.file-kind"; }
    std::string message(int) const override { return "Not a regular file"; }
};

[[noreturn]] void ThrowCannotCreate(const fs::path& target, const std::string& reason) {
    throw AppError(FormatText("Cannot create file \"%s\". %s", {target.string(), reason}));
}

bool Within(const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // A trailing separator of outer leaves an empty last part.
    return o == outer.end() || (std::next(o) == outer.end() && o->empty());
}

// Where a writer of ours puts its temporary for a file: ".<name>.tmp<digits>" beside it.
constexpr std::string_view kTempInfix = ".tmp";

bool IsTempOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + std::string(kTempInfix);
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// What an earlier version kept beside each generated file.
std::string TwinName(const std::string& name) {
    return "." + name + ".twin";
}

// A file of the set on its way to its place.
struct Planned {
    fs::path target; // as the caller named it, for the messages
    fs::path place;  // the name that is replaced: for a followed link, the file it points to
    std::span<const std::string_view> runs;
    SaveKind kind;
    bool takePermissions = false;
    // The target holds the new bytes already: flushed and dated where it is instead of replaced.
    bool unchanged = false;
    native::TempFile temp;
};

// Why the file may not be put at its place; nothing when it may.
std::optional<std::string> Refusal(Planned& file, const fs::path& root, const std::vector<fs::path>& inputs) {
    std::error_code ec;
    if (file.kind == SaveKind::Kept) {
        file.place = file.target;
        // A link is followed to the file it points to, so the link stays and its file changes.
        if (fs::is_symlink(file.target, ec)) {
            fs::path resolved = fs::weakly_canonical(file.target, ec);
            if (!ec) file.place = resolved;
        }
    } else {
        fs::path parent = file.target.parent_path();
        if (parent.empty()) parent = ".";
        const fs::path folder = fs::canonical(parent, ec);
        // A missing folder is reported by the write itself.
        if (ec) {
            file.place = file.target;
            return std::nullopt;
        }
        if (!Within(folder, root))
            return "It would lie in \"" + folder.string() + "\", outside the project folder \"" +
                   root.string() + "\", because a folder on its way is a link.";
        file.place = folder / file.target.filename();
        for (const fs::path& input : inputs)
            if (file.place == input) return std::string("It is one of the files it is made from.");
    }
    const fs::file_status status =
        file.kind == SaveKind::Kept ? fs::status(file.place, ec) : fs::symlink_status(file.place, ec);
    switch (status.type()) {
    case fs::file_type::not_found:
    case fs::file_type::symlink:
        return std::nullopt;
    case fs::file_type::regular:
        file.takePermissions = true;
        if (!native::MayWrite(file.place)) {
            // The file is there, so it is not "created"; and a read-only mount is no matter of permissions.
            const fs::perms perms = fs::status(file.place, ec).permissions();
            const bool protectedBits = !ec && (perms & (fs::perms::owner_write | fs::perms::group_write |
                                                        fs::perms::others_write)) == fs::perms::none;
            throw AppError(
                FormatText("Cannot write file \"%s\". It is read-only: %s.",
                           {file.target.string(),
                            protectedBits ? "it is write-protected"
                                          : "its file system is mounted read-only, or this user may "
                                            "not write it"}));
        }
        return std::nullopt;
    case fs::file_type::directory:
        return std::make_error_code(std::errc::is_a_directory).message();
    default:
        return native::NotRegularFile().message();
    }
}

// Removes what stopped writers left beside the files: our temporaries nobody holds, and the hidden twins
// an earlier version kept beside each generated file.
void RemoveLeftovers(const std::vector<Planned>& files) {
    std::vector<fs::path> folders;
    for (const Planned& file : files)
        if (std::find(folders.begin(), folders.end(), file.place.parent_path()) == folders.end())
            folders.push_back(file.place.parent_path());
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (entry.empty() || entry[0] != '.') continue;
            for (const Planned& file : files) {
                if (file.place.parent_path() != folder) continue;
                const std::string name = file.place.filename().string();
                if (IsTempOf(entry, name)) {
                    native::RemoveIfUnheld(it->path());
                } else if (file.kind == SaveKind::Generated && entry == TwinName(name)) {
                    std::error_code ignored;
                    if (it->symlink_status(ignored).type() == fs::file_type::regular)
                        fs::remove(it->path(), ignored);
                }
            }
        }
    }
}

std::error_code CreateTemp(Planned& file, std::mt19937_64& random) {
    fs::path folder = file.place.parent_path();
    std::error_code error;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path path = folder / ("." + file.place.filename().string() + std::string(kTempInfix) +
                                        std::to_string(random()));
        error = file.temp.Create(path);
        if (error != std::errc::file_exists) break;
    }
    if (error) return error;
    if ((error = file.temp.Write(file.runs))) return error;
    if (file.takePermissions) error = file.temp.TakePermissionsOf(file.place);
    return error;
}

// Runs work(i) for every index, the first on this thread and the others on threads of their own: each
// mostly waits for the disk, so the waits overlap.
template <typename Work> void SideBySide(std::size_t count, Work work) {
    std::vector<std::jthread> others;
    others.reserve(count > 0 ? count - 1 : 0);
    for (std::size_t i = 1; i < count; ++i)
        others.emplace_back(work, i);
    if (count > 0) work(0);
}

} // namespace

std::error_code native::NotRegularFile() {
    static const NotRegularCategory category;
    return {1, category};
}

SaveSet::SaveSet(fs::path folder) : folder_(std::move(folder)) {}

void SaveSet::AddInput(const fs::path& file) {
    std::error_code ec;
    fs::path resolved = fs::canonical(file, ec);
    if (!ec) inputs_.push_back(std::move(resolved));
}

void SaveSet::Add(const fs::path& target, std::string_view bytes, SaveKind kind) {
    Add(target, std::vector<std::string_view>{bytes}, kind);
}

void SaveSet::Add(const fs::path& target, std::vector<std::string_view> runs, SaveKind kind) {
    if (kind == SaveKind::Generated && folder_.empty())
        throw std::logic_error("a generated file needs the folder it must lie in");
    files_.push_back({target, std::move(runs), kind});
}

void SaveSet::Commit() {
    std::vector<Planned> files;
    files.reserve(files_.size());
    for (const File& file : files_)
        files.push_back({file.target, {}, file.runs, file.kind});

    // Every target is looked at before anything is written, so that a refusal changes nothing.
    std::error_code ec;
    fs::path root;
    if (!folder_.empty()) {
        root = fs::canonical(folder_, ec);
        if (ec) ThrowCannotCreate(files.empty() ? folder_ : files.front().target, ec.message());
    }
    for (Planned& file : files)
        if (std::optional<std::string> refusal = Refusal(file, root, inputs_))
            ThrowCannotCreate(file.target, *refusal);

    RemoveLeftovers(files);

    // A file that comes out as it is (most bank files after an edit of the table) costs neither a new
    // file nor freed blocks; it is still flushed, whoever put it there.
    for (Planned& file : files)
        file.unchanged = file.takePermissions && native::HoldsBytes(file.place, file.runs);

    std::random_device seed;
    std::mt19937_64 random((std::uint64_t(seed()) << 32) | seed());
    for (Planned& file : files)
        if (!file.unchanged)
            if (std::error_code error = CreateTemp(file, random))
                ThrowCannotCreate(file.target, error.message());

    std::vector<std::error_code> errors(files.size());
    SideBySide(files.size(), [&](std::size_t i) {
        errors[i] = files[i].unchanged ? native::FlushInPlace(files[i].place) : files[i].temp.Flush();
    });
    for (std::size_t i = 0; i < files.size(); ++i)
        if (errors[i]) ThrowCannotCreate(files[i].target, errors[i].message());

    std::vector<const Planned*> replaced;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].unchanged) continue;
        if (std::error_code error = files[i].temp.ReplaceTarget(files[i].place)) {
            std::string reason = error.message();
            if (!replaced.empty()) {
                reason += ". Already replaced:";
                for (std::size_t done = 0; done < replaced.size(); ++done)
                    reason += (done == 0 ? " \"" : ", \"") + replaced[done]->target.string() + "\"";
                reason += "; the other files are as they were";
            }
            ThrowCannotCreate(files[i].target, reason + ".");
        }
        replaced.push_back(&files[i]);
    }

    std::vector<fs::path> folders;
    for (const Planned& file : files) {
        fs::path folder = file.place.parent_path();
        if (folder.empty()) folder = ".";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    std::vector<std::error_code> folderErrors(folders.size());
    SideBySide(folders.size(), [&](std::size_t i) { folderErrors[i] = native::FlushFolder(folders[i]); });
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (folderErrors[i])
            throw AppError(FormatText("The folder \"%s\" could not be flushed to the disk after a save. %s",
                                      {folders[i].string(), folderErrors[i].message()}));
}

} // namespace zantor
