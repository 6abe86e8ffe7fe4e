// Writing a file so that a failure at any byte leaves the file that was there before intact and
// no stray file behind: the bytes go to a temporary file beside the target, renamed over it only
// when complete. A target that is a symbolic link keeps being one: the file it leads to is the
// one replaced. A process ended by SIGINT, SIGTERM or SIGHUP removes its temporary files first
// once installTemporaryFileRemovalOnSignals() has run.
#pragma once

#include <cstddef>
#include <string>

namespace vorn {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // an uncommitted temporary file is removed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file in the target's folder; it keeps the target's extension, since
  // some writers choose the format by it. A symbolic link is followed to the end of its chain,
  // and the temporary file goes beside the file it leads to. False, with nothing created, when
  // it cannot be created, when the target exists and is not a regular file (a folder, a
  // device), or when it is a link that leads nowhere (dangling, or a loop).
  bool open(const std::string& target);
  // Appends bytes; false when they could not all be written.
  bool write(const void* data, std::size_t size);
  // Closes the temporary file, for a writer that must write it by name itself.
  bool closeForExternalWriter();
  // Makes the file the target: flushed to disk and renamed over it. False on any failure, with
  // the temporary file removed and the old target untouched.
  bool commit();
  // Removes the temporary file and leaves the target as it was.
  void abandon();

  // The temporary file's path (empty before open).
  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  void forgetTemporary();

  std::string target_;
  std::string temporaryPath_;
  int descriptor_ = -1;
  int liveSlot_ = -1;  // the temporary file's entry among those a signal removes
  bool failed_ = false;
};

// Lets SIGINT, SIGTERM and SIGHUP remove the temporary files of every open writer before the
// process ends of the signal as it would have without this (a signal the process ignores
// stays ignored). For the programs' main functions; a signal handler of the program's own for
// these signals is replaced.
void installTemporaryFileRemovalOnSignals();

// For tests of the writers: every later write fails once `bytes` bytes have been written in
// all since the call (a disk that fills up); a negative value turns the failure off.
void setWriteFailureAfterBytes(long long bytes);

}  // namespace vorn
