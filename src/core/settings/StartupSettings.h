#pragma once

namespace zantor {

class Workspace;

// Start-up, once the workspace names the project: the network type and the positive-implementation
// flag from its pargen.xml. Without the file the type is CAN 2.0A and the flag is set. A file that
// cannot be read is passed over: a value taken before the failure stays, the other keeps its value.
void ReadStartupSettings(Workspace& workspace);

} // namespace zantor
