// What happens when memory runs out: never reported to a caller, the process shows a message
// and ends with exit code 1.
#pragma once

namespace vorn {

constexpr const char* OUT_OF_MEMORY_TEXT = "Out of memory error. The program is going to quit.";
constexpr const char* OUT_OF_MEMORY_TITLE = "Out of memory";

// Shows the message (text, title); installed by the application to show a system-modal box.
using OutOfMemoryHook = void (*)(const char* text, const char* title);

// Installs the hook (nullptr: write the message to standard error).
void setOutOfMemoryHook(OutOfMemoryHook hook);

// Makes a failed operator new end here too. Done once when the library starts; safe to repeat.
void installOutOfMemoryHandler();

// Shows the message through the hook (or on standard error) and ends the process with code 1.
[[noreturn]] void fatalOutOfMemory();

// malloc that never returns null: a failed allocation ends in fatalOutOfMemory.
void* checkedMalloc(unsigned long size);

// While one made with `retain` lives (a run over several images), the large blocks the stages
// free stay with the process and serve the buffers of the next stage and the next image,
// instead of going back to the system and coming back as fresh pages to fault in and zero. The
// process may then hold free memory between the blocks in use (more when blocks that outlive
// the run, such as pictures shown, are made in between), so a run of one image does without.
// When the outermost retaining one ends, the free memory goes back to the system, and large
// blocks are again returned as they are freed. Made and ended on one thread; where the C
// library has no such control nothing changes.
class RetainedWorkMemory {
 public:
  explicit RetainedWorkMemory(bool retain = true);
  ~RetainedWorkMemory();
  RetainedWorkMemory(const RetainedWorkMemory&) = delete;
  RetainedWorkMemory& operator=(const RetainedWorkMemory&) = delete;

 private:
  bool retain_;
};

}  // namespace vorn
