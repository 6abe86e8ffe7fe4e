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

}  // namespace vorn
