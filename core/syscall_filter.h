// The system-call filter of the image decoder helper: once the image file is open, the helper
// can do nothing but read that file, use memory and write its answer. A decoder that a hostile
// file takes over cannot open, create or send anything; any call outside the list kills it.
#pragma once

namespace vorn {

// Confines this process, for good, to: reading and seeking `fileDescriptor`, writing (and
// lending pages by vmsplice) to `answerDescriptor` and writing to standard error, memory that
// is never executable, and ending. Any other system call kills the whole process (SIGSYS).
// Builds with the address sanitizer also allow what its runtime needs to keep its books and to
// write its report (reading files, such as its memory map, but never writing or creating one).
// False, with nothing changed, when the filter cannot be loaded (a kernel without seccomp).
[[nodiscard]] bool confineToDecoding(int fileDescriptor, int answerDescriptor);

}  // namespace vorn
