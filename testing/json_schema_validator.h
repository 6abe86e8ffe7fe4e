// JSON lines checked against a JSON Schema by Python's jsonschema package (Debian's
// python3-jsonschema, installed by scripts/setup.sh).
#pragma once

#include <string>

namespace vorn::testing {

struct JsonValidation {
  bool ran = false;      // false: the validator could not be run; `messages` says why
  bool valid = false;
  std::string messages;  // one line per problem
};

// Validates every line of `lines` (one JSON document a line) against the schema file.
JsonValidation validateJsonLines(const std::string& schemaPath, const std::string& lines);

}  // namespace vorn::testing
