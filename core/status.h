// The library's one last-error number and its message texts. A failing function sets the code
// and returns false; the caller takes the code (which clears it) to show its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

using StatusCode = std::int32_t;

constexpr StatusCode STATUS_OK = 0;
constexpr StatusCode STATUS_INVALID_ARGUMENT = 5;
constexpr StatusCode STATUS_INVALID_OPERATION = 6;
constexpr StatusCode STATUS_READ_ERROR = 10;
constexpr StatusCode STATUS_WRITE_ERROR = 11;
constexpr StatusCode STATUS_BAD_FORMAT = 15;
constexpr StatusCode STATUS_NOT_ENOUGH_LINES = 20;
constexpr StatusCode STATUS_NO_FINITE_VP = 22;
constexpr StatusCode STATUS_NO_THREE_VPS = 23;

// Room a caller gives statusMessage: the longest text with its terminator.
constexpr std::size_t STATUS_MESSAGE_SIZE = 48;

// Stores the code and returns it, so that a failing function can end with it.
StatusCode setStatus(StatusCode code);
// Returns the pending code and resets it to STATUS_OK.
StatusCode takeStatus();
// The pending code, left pending.
StatusCode peekStatus();
// The text of a code ("UNKNOWN ERROR" for any code without one, 0 included).
const char* statusMessage(StatusCode code);
// Copies the text of a code into buffer (size at least 1), cut to fit.
void statusMessage(StatusCode code, char* buffer, std::size_t size);

// A line that says more about the pending code than its fixed text: which file, which limit,
// which stage. Shown after the message; empty when there is nothing to add. takeStatus clears it.
void setStatusDetail(std::string detail);
const std::string& statusDetail();
// Stores the code and its detail and returns false, so that a refusing function can end with it.
bool failWith(StatusCode code, std::string detail);

}  // namespace vorn
