#pragma once

#include <string>

namespace zantor {

class Workspace;

// Start-up, once the workspace names the project: the network type and the positive-implementation
// flag from its pargen.xml. Without the file the type is CAN 2.0A and the flag is set. A file that
// cannot be read is passed over: a value taken before the failure stays, the other keeps its value.
void ReadStartupSettings(Workspace& workspace);

// A command run on a project folder: the workspace opens the folder, and the network type and the
// positive-implementation flag come from its pargen.xml, CAN 2.0A and set without the file. A file that
// is there but cannot be read (not well-formed, or without a Type or a Positive element) changes neither
// value; the reader's message is returned, so each command decides whether it can go on without them.
// Empty when the values were taken.
[[nodiscard]] std::string OpenProjectForCommand(Workspace& workspace, const std::string& folder);

} // namespace zantor
