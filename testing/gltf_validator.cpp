// Running the glTF validator: node with the project's script, the report read back as JSON.
#include "testing/gltf_validator.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace vorn::testing {

namespace {

// Checks a glTF file by running an external validator and turning its JSON report into counts and
// text lines. The package is looked for first, then node is started through the shell with each
// path quoted, its output is collected to the end, and the exit status is checked before the
// report is parsed. Each step that fails leaves a reason in failure and returns with ran still
// false.
const char* const VALIDATOR_PACKAGE =
    VORN_SOURCE_DIR "/.cache/gltf-validator/node_modules/gltf-validator";
const char* const VALIDATOR_SCRIPT = VORN_SOURCE_DIR "/testing/gltf_validate.js";

// Single-quoted for the shell.
std::string quoted(const std::string& text) {
  // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
  // becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Indexed by the severity number in the report, so the order matters.
const char* const SEVERITIES[] = {"error", "warning", "info", "hint"};

}  // namespace

GltfValidation validateGltf(const std::string& path) {
  GltfValidation result;
  if (!std::filesystem::exists(std::string(VALIDATOR_PACKAGE) + "/package.json")) {
    result.failure = std::string("glTF validator not installed at ") + VALIDATOR_PACKAGE +
                     ": run scripts/setup.sh";
    return result;
  }
  const std::string command =
      "node " + quoted(VALIDATOR_SCRIPT) + " " + quoted(VALIDATOR_PACKAGE) + " " + quoted(path);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    result.failure = "cannot start node";
    return result;
  }
  std::string output;
  char chunk[4096];
  // Reads until end of file before pclose, so node can write its whole report without the pipe
  // closing on it.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  const int status = ::pclose(pipe);
  // The exit code means something only after a normal exit. A shell that cannot find node exits
  // with 127 and ends up here too.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.failure = "validator run failed (is node on PATH?): " + output;
    return result;
  }
  try {
    const nlohmann::json report = nlohmann::json::parse(output);
    const nlohmann::json& issues = report.at("issues");
    result.errors = issues.at("numErrors").get<int>();
    result.warnings = issues.at("numWarnings").get<int>();
    result.infos = issues.at("numInfos").get<int>();
    result.hints = issues.at("numHints").get<int>();
    for (const nlohmann::json& message : issues.at("messages")) {
      const int severity = message.value("severity", 0);
      // A severity outside 0 to 3 is labelled as an error rather than read past the table.
      result.messages += std::string(SEVERITIES[severity >= 0 && severity < 4 ? severity : 0]) +
                         " " + message.value("code", "") + " " + message.value("pointer", "") +
                         ": " + message.value("message", "") + "\n";
    }
  } catch (const nlohmann::json::exception& e) {
    result.failure = std::string("unreadable validator report: ") + e.what() + "\n" + output;
    return result;
  }
  // Set last: a report that breaks off halfway may leave counts filled in, but ran stays false.
  result.ran = true;
  return result;
}

}  // namespace vorn::testing
