#pragma once

namespace vx {

// The process entry: decides between the command-line modes and the normal application and
// returns the process's exit status.
int launchFromCommandLine(int argc, char** argv);

} // namespace vx
