// The process-wide status code and the texts of its values.
#include "core/status.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vorn {

namespace {
// Holds one code only: a second failure before takeStatus replaces the first.
StatusCode pendingStatus = STATUS_OK;

// The string is built on first use, so it is ready even for a call made during static
// initialisation.
std::string& pendingDetail() {
  static std::string detail;
  return detail;
}
}  // namespace

// Leaves the detail as it is; failWith replaces both.
StatusCode setStatus(StatusCode code) {
  pendingStatus = code;
  return code;
}

// Empties the very string statusDetail() refers to, so a caller that shows the detail must read or
// copy it before this call.
StatusCode takeStatus() {
  const StatusCode code = pendingStatus;
  pendingStatus = STATUS_OK;
  pendingDetail().clear();
  return code;
}

StatusCode peekStatus() { return pendingStatus; }

const char* statusMessage(StatusCode code) {
  switch (code) {
    case STATUS_INVALID_ARGUMENT: return "Invalid argument";
    case STATUS_INVALID_OPERATION: return "Invalid operation";
    case STATUS_READ_ERROR: return "Error when reading a file";
    case STATUS_WRITE_ERROR: return "Error when writing a file";
    case STATUS_BAD_FORMAT: return "Bad file format";
    case STATUS_NOT_ENOUGH_LINES: return "Not enpigh edge lines detected";
    case STATUS_NO_FINITE_VP: return "No finite vanishing point detected";
    case STATUS_NO_THREE_VPS: return "Unable to find three different vanishing points";
    default: return "UNKNOWN ERROR";
  }
}

void statusMessage(StatusCode code, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  const char* text = statusMessage(code);
  // One byte is kept for the terminator: with size 8, "Invalid argument" is cut to the 7
  // characters "Invalid". The check for size 0 above keeps the subtraction from wrapping.
  const std::size_t length = std::min(std::strlen(text), size - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

void setStatusDetail(std::string detail) { pendingDetail() = std::move(detail); }

// Refers to the live string, so later changes show through it.
const std::string& statusDetail() { return pendingDetail(); }

bool failWith(StatusCode code, std::string detail) {
  setStatus(code);
  setStatusDetail(std::move(detail));
  return false;
}

}  // namespace vorn
