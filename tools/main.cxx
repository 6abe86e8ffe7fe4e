// vorn-rador-process: the photograph-to-scene chain from the command line.
#include <unistd.h>

#include <iostream>

#include "core/atomic_file.h"
#include "core/context.h"
#include "core/parallel.h"
#include "core/sleeping_waits.h"
#include "tools/command_line.h"
#include "tools/process_run.h"

// Order matters here: the command line is parsed before the library is initialised, so a bad
// option, help or version is answered even where initialisation would fail. Help wins when both
// flags are set. argv[0], the program's own name, is left out of what the parser sees. The last
// argument of runProcess asks for a progress bar, which is redrawn in place with carriage returns
// and so suits only a terminal.
int main(int argc, char** argv) {
  vorn::restartWithSleepingWaits(argv);
  // Ctrl-C or a SIGTERM during a run leaves no temporary file beside the outputs.
  vorn::installTemporaryFileRemovalOnSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  vorn::tools::CommandLine commandLine;
  std::string error;
  if (!vorn::tools::parseCommandLine(arguments, commandLine, error)) {
    std::cerr << vorn::tools::TOOL_NAME << ": " << error << "\n"
              << "Try '" << vorn::tools::TOOL_NAME << " --help'.\n";
    return vorn::tools::EXIT_BAD_COMMAND_LINE;
  }
  if (commandLine.help) {
    std::cout << vorn::tools::usageText();
    return vorn::tools::EXIT_SUCCESS_CODE;
  }
  if (commandLine.version) {
    std::cout << vorn::tools::versionText();
    return vorn::tools::EXIT_SUCCESS_CODE;
  }
  if (!vorn::initializeLibrary()) {
    std::cerr << "VORN rador error: " << vorn::statusMessage(vorn::takeStatus()) << "\n";
    return vorn::tools::EXIT_SYSTEM_FAILURE;
  }
  vorn::setThreadCount(int(commandLine.threads));
  return vorn::tools::runProcess(commandLine, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
