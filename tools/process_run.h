// The run of the command-line tool: loads the images, processes them with the box built from
// the given distances, writes the scene file and reports the result.
#pragma once

#include <iosfwd>

#include "tools/command_line.h"

namespace vorn::tools {

// Returns the process exit code: 0 on success; 1 when processing or writing failed ("VORN
// rador error: " and the status message on `err`); 2 for a bad command line.
// `progressBar`: draw a progress bar on `err`.
int runProcess(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
               bool progressBar);

}  // namespace vorn::tools
