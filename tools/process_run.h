// The run of the command-line tool: loads the images, processes them with the box built from
// the given distances, writes the scene files and reports the results. A single run makes one
// scene of all its images (the last one's); a batch makes one scene per image, carries on past
// an image it cannot use, and may process several images at once in worker processes.
#pragma once

#include <iosfwd>

#include "tools/command_line.h"

namespace vorn::tools {

// Returns the process exit code (EXIT_SUCCESS_CODE, EXIT_SYSTEM_FAILURE,
// EXIT_UNUSABLE_PHOTOGRAPH; command_line.h): "VORN rador error: " lines on `err` for what
// failed, the JSON report a line per scene on `out`. `progressBar`: draw a progress bar on
// `err` (single runs only).
int runProcess(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
               bool progressBar);

}  // namespace vorn::tools
