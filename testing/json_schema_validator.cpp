// Running the JSON Schema validator: the project's script under Debian's Python, the lines
// given through a temporary file.
#include "testing/json_schema_validator.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace vorn::testing {

namespace {

// Checks JSON lines against a schema by running a Python script through the shell. The lines go
// into a temporary file that becomes the script's standard input, and whatever the script prints
// is gathered as messages. The exit status then decides whether the run counts and whether the
// lines were valid.
const char* const VALIDATOR_SCRIPT = VORN_SOURCE_DIR "/testing/json_validate.py";
// Debian's interpreter, which has Debian's jsonschema, whatever python3 comes first on PATH.
const char* const PYTHON = "/usr/bin/python3";

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

JsonValidation validateJsonLines(const std::string& schemaPath, const std::string& lines) {
  JsonValidation result;
  if (!std::filesystem::exists(PYTHON)) {
    result.messages = std::string(PYTHON) + " not found: run scripts/setup.sh";
    return result;
  }
  TempDir dir;
  const std::string input = dir.file("lines.json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it.
  std::ofstream(input, std::ios::binary) << lines;
  // Error output joins standard output, so Python's own complaints reach messages as well.
  const std::string command = std::string(PYTHON) + " " + quoted(VALIDATOR_SCRIPT) + " " +
                              quoted(schemaPath) + " < " + quoted(input) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    result.messages = "cannot start " + std::string(PYTHON);
    return result;
  }
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    result.messages.append(chunk, n);
  }
  const int status = ::pclose(pipe);
  // Exit codes 0 and 1 are both completed runs, valid and invalid; a higher code or death by a
  // signal is a failed run.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    result.messages = "validator run failed: " + result.messages;
    return result;
  }
  result.ran = true;
  result.valid = WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace vorn::testing
