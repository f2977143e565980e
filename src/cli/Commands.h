#pragma once

#include "image/Device.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace zantor::cli {

// Exit codes shared by every subcommand.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kNotPlaced = 2;
// inspect --project: the image differs; check: warnings only; diff: the projects differ.
inline constexpr int kDiffers = 2;
// cobid import, table import: done and saved, with warnings on stderr.
inline constexpr int kWarned = 2;

// --device 0|1: its check reads the text, once, into device; any other text is a usage error
// "must be 0 or 1, not 'TEXT'".
CLI::Option* AddDeviceOption(CLI::App* command, std::optional<Device>& device,
                             const std::string& description);

// An existing folder, for --project and the like; a name longer than the system takes is said to be so.
CLI::Validator ExistingFolder();
// The same check where the option's value is read by the command itself (so that --json can report it):
// throws CLI::ValidationError "OPTION: REASON".
void RequireFolder(const std::string& option, const std::string& path);

// --data-dir DIR and --version, on the application itself.
void AddProgramOptions(CLI::App& app);
// The data folder for any command of the application: --data-dir, or where the program keeps it.
std::filesystem::path DataFolder(const CLI::App& command);
// --projects of new and recover: the folder given, else the data folder's PROJECTS, made when missing.
std::string ProjectsFolder(const CLI::App& command, const std::string& given);

// Each group adds its subcommands to the application; a subcommand's callback sets exitCode and
// throws AppError (its text goes to stderr, exit 1) when it fails.
void AddBuildCommands(CLI::App& app, int& exitCode);
void AddTableCommands(CLI::App& app, int& exitCode);
void AddCobIdCommands(CLI::App& app, int& exitCode);
void AddProjectCommands(CLI::App& app, int& exitCode);
void AddInspectCommands(CLI::App& app, int& exitCode);
void AddCheckCommands(CLI::App& app, int& exitCode);
void AddRecoverCommands(CLI::App& app, int& exitCode);

} // namespace zantor::cli
