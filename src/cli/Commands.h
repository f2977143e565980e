#pragma once

#include <CLI/CLI.hpp>

namespace zantor::cli {

// Exit codes shared by every subcommand.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kNotPlaced = 2;
// inspect --project: the image differs; check: warnings only; diff: the projects differ.
inline constexpr int kDiffers = 2;

// Each group adds its subcommands to the application; a subcommand's callback sets exitCode and
// throws AppError (its text goes to stderr, exit 1) when it fails.
void AddBuildCommands(CLI::App& app, int& exitCode);
void AddTableCommands(CLI::App& app, int& exitCode);
void AddCobIdCommands(CLI::App& app, int& exitCode);
void AddProjectCommands(CLI::App& app, int& exitCode);
void AddInspectCommands(CLI::App& app, int& exitCode);
void AddCheckCommands(CLI::App& app, int& exitCode);

} // namespace zantor::cli
