// Image::loadImage: starts the decoder helper for one file, waits for it within a time limit
// and takes its answer after checking it, or kills it.
#include "core/isolated_decode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>

#include "core/decode_answer.h"
#include "core/image_file.h"
#include "core/status.h"

extern char** environ;

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

// The detail of an answer the checks refuse, and of a failure no other reason explains.
constexpr const char* UNSOUND_ANSWER = "the decoder helper sent an answer that is not sound";
// The detail of a decoder still running at the deadline.
constexpr const char* OUT_OF_TIME = "the decoder helper ran out of time";

std::string& decoderOverride() {
  static std::string path;
  return path;
}

std::chrono::milliseconds decodeTimeLimit = DEFAULT_DECODE_TIME_LIMIT;

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// One run of the decoder program: its process, the read end of its answer pipe and the
// deadline of the whole run. A process not seen to end cleanly is killed and reaped.
class DecoderRun {
 public:
  DecoderRun() = default;
  DecoderRun(const DecoderRun&) = delete;
  DecoderRun& operator=(const DecoderRun&) = delete;
  ~DecoderRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reap();
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    if (answer_ >= 0) ::close(answer_);
  }

  // Starts `program path` with its standard output on a new pipe and the open image file as
  // its standard input (the decoder reads the bytes from there and opens nothing itself);
  // false when the program cannot be started. posix_spawn runs no code of this
  // process in the child, so locks that other threads hold cannot be inherited half-taken,
  // as they could be by a bare fork.
  bool start(const std::string& program, const char* path, int file) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    answer_ = fds[0];
    // A larger pipe means fewer wake-ups for a large picture; the default is fine otherwise.
    ::fcntl(answer_, F_SETPIPE_SZ, 1 << 20);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, file, STDIN_FILENO);
    // Nothing the application has open reaches the decoder; standard error stays for reports.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // Signals the application ignores (a broken pipe, say) are not ignored by the decoder.
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string programCopy = program;
    std::string pathCopy = path;
    char* arguments[] = {programCopy.data(), pathCopy.data(), nullptr};
    const int error =
        ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0) {
      pid_ = -1;
      return false;
    }
    deadline_ = Clock::now() + decodeTimeLimit;
    // Readable once the process ends; without one (an old kernel) finish() polls for the exit.
    pidfd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
    return true;
  }

  // Exactly `size` bytes of the answer before the deadline.
  bool read(std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      if (!waitUntilReady(answer_)) return false;
      const ssize_t got = ::read(answer_, data, size);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {  // a read error, or the decoder ended early
        explainEarlyEnd();
        return false;
      }
      data += got;
      size -= std::size_t(got);
    }
    return true;
  }

  // Why the run failed, for the detail of the failure; set by the reads and finish().
  const char* problem() const { return problem_; }

  // True when the answer ends here and the decoder then exits with code 0 before the deadline.
  bool finish() {
    std::uint8_t extra;
    ssize_t got;
    do {
      if (!waitUntilReady(answer_)) return false;
      got = ::read(answer_, &extra, 1);
    } while (got < 0 && (errno == EINTR || errno == EAGAIN));
    if (got != 0) {
      problem_ = "the decoder helper sent more than its answer";
      return false;
    }

    if (pidfd_ >= 0) {
      if (!waitUntilReady(pidfd_)) return false;
    } else {
      while (!exited()) {
        if (Clock::now() >= deadline_) {
          problem_ = OUT_OF_TIME;
          return false;
        }
        const timespec nap{0, 1000000};
        ::nanosleep(&nap, nullptr);
      }
    }
    const int status = reap();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    problem_ = endProblem(status);
    return false;
  }

 private:
  // Waits for the descriptor to be readable (or closed) until the deadline.
  bool waitUntilReady(int fd) {
    for (;;) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) {
        problem_ = OUT_OF_TIME;
        return false;
      }
      pollfd entry{fd, POLLIN, 0};
      const int ready = ::poll(&entry, 1, int(std::min<long long>(left, 1 << 30)));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  static const char* endProblem(int status) {
    return WIFSIGNALED(status) ? "the decoder helper crashed on the file"
                               : "the decoder helper failed";
  }

  // The answer ended early: says whether the decoder crashed, once it is seen to end (a
  // process that closed its answer and lives on is left to the destructor).
  void explainEarlyEnd() {
    problem_ = "the decoder helper ended before its answer was complete";
    if (pidfd_ < 0 || !waitUntilReady(pidfd_)) return;
    const int status = reap();
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) problem_ = endProblem(status);
  }

  bool exited() const {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
  }

  // Waits for the process to end and returns its wait status (a failure when it cannot).
  int reap() {
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    pid_ = -1;
    return done > 0 ? status : -1;
  }

  pid_t pid_ = -1;
  int answer_ = -1;
  int pidfd_ = -1;
  Clock::time_point deadline_;
  const char* problem_ = UNSOUND_ANSWER;
};

bool badAnswer(const char* path, const char* problem) {
  return failWith(STATUS_BAD_FORMAT, std::string(path) + ": decoding: " + problem);
}

// The open file, closed on every path.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string expectedDecoderProgramPath() {
  namespace fs = std::filesystem;
  if (!decoderOverride().empty()) return decoderOverride();
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return (fs::path(VORN_DECODER_FOLDER_FROM_PROGRAMS) / DECODER_PROGRAM_NAME).string();
  const fs::path buildTree = fs::canonical(VORN_BUILD_DIR, error);
  const std::string prefix = buildTree.string() + "/";
  if (!error && executable.string().compare(0, prefix.size(), prefix) == 0) {
    return (fs::path(VORN_DECODER_BUILD_FOLDER) / DECODER_PROGRAM_NAME).string();
  }
  const fs::path installed =
      executable.parent_path() / VORN_DECODER_FOLDER_FROM_PROGRAMS / DECODER_PROGRAM_NAME;
  return installed.lexically_normal().string();
}

std::string decoderProgramPath() {
  const std::string path = expectedDecoderProgramPath();
  return isExecutableFile(path) ? path : std::string();
}

void setDecoderProgramOverride(const std::string& path) { decoderOverride() = path; }

void setDecodeTimeLimit(std::chrono::milliseconds limit) { decodeTimeLimit = limit; }

bool loadImageIsolated(const char* path, Image& image, PhotoCamera* camera) {
  setStatusDetail("");  // a detail is about this load or none
  // The file is opened here, so that what cannot be decoded (a FIFO, a device, a folder, a
  // file beyond the size limit) is refused before any decoder starts.
  const OpenFile file(openImageFile(path));
  if (file.fd() < 0) return false;
  const std::string program = expectedDecoderProgramPath();
  if (!isExecutableFile(program)) {
    return failWith(STATUS_READ_ERROR,
                    "Installation fault: no image decoder program at " + program);
  }
  DecoderRun decoder;
  if (!decoder.start(program, path, file.fd())) {
    return failWith(STATUS_READ_ERROR, std::string(path) + ": decoding: the decoder helper " +
                                           program + " could not be started");
  }
  DecodeAnswerBytes bytes;
  DecodeAnswerHeader header;
  if (!decoder.read(bytes.data(), bytes.size())) return badAnswer(path, decoder.problem());
  if (!decodeAnswerHeader(bytes, header)) {
    return badAnswer(path, UNSOUND_ANSWER);
  }
  // The sizes are checked, so these allocations are bounded by the picture limits.
  std::string detail(header.detailSize, '\0');
  std::unique_ptr<std::uint8_t[]> palette(new std::uint8_t[header.paletteSize]);
  std::unique_ptr<std::uint8_t[]> pixels = newPixelBuffer(header.pixelSize);
  if (!decoder.read(reinterpret_cast<std::uint8_t*>(detail.data()), detail.size()) ||
      !decoder.read(palette.get(), header.paletteSize) ||
      !decoder.read(pixels.get(), header.pixelSize) || !decoder.finish()) {
    return badAnswer(path, decoder.problem());
  }
  if (!detailTextIsSound(detail)) {
    return badAnswer(path, UNSOUND_ANSWER);
  }
  if (header.status != STATUS_OK) {
    return failWith(header.status,
                    detail.empty() ? std::string(path) : std::string(path) + ": " + detail);
  }
  Image decoded(header.width, header.height, header.bitsPerPixel, std::move(pixels));
  if (header.bytesPerPixel == 1) {
    decoded.paletteHasAlpha = header.paletteHasAlpha;
    decoded.palette = std::move(palette);
  }
  image = std::move(decoded);
  if (camera != nullptr) *camera = header.camera;
  return true;
}

bool Image::loadImage(const char* path, PhotoCamera* camera) {
  return loadImageIsolated(path, *this, camera);
}

}  // namespace vorn
