// The image decoder helper: decodes the one image file named by its argument within bounds of
// memory, processor time and no core dump, and writes the answer to its standard output. From
// the moment the image library opens the file, a system-call filter holds: the decoder reads
// that file, uses memory and writes its answer, and any other call kills it.
#include <IL/il.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/address_sanitizer.h"
#include "core/decode_answer.h"
#include "core/image.h"
#include "core/image_limits.h"
#include "core/isolated_decode.h"
#include "core/status.h"
#include "core/syscall_filter.h"

#if defined(VORN_ADDRESS_SANITIZER) && defined(__clang__)
// clang's sanitizer runtime names the functions of a report by starting a symbolizer program,
// which the filter forbids: in its builds the decoder's reports give module offsets instead
// (the runtime of g++ names them itself).
extern "C" const char* __asan_default_options() { return "symbolize=0"; }
extern "C" const char* __ubsan_default_options() { return "symbolize=0"; }
#endif

namespace {

// Room for four copies of the largest picture at 4 bytes a pixel (a reader's own buffer, the
// decoder's image and its conversion, and one to spare) and for the libraries.
[[maybe_unused]] constexpr rlim_t ADDRESS_SPACE_LIMIT =
    4 * vorn::MAX_IMAGE_PIXELS * 4 + (rlim_t(512) << 20);

// The read buffer of the image file, given to its stream before the filter holds, so that the
// stream never asks the system for one.
constexpr std::size_t FILE_BUFFER_SIZE = std::size_t(1) << 16;

// The environment variable of the tests' probe of the filter (see openConfined).
constexpr const char* FILTER_PROBE_VARIABLE = "VORN_DECODER_FILTER_PROBE";

void setLimit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit limit{soft, hard};
  ::setrlimit(resource, &limit);
}

void limitThisProcess() {
  // A forged header cannot make the decoder take gigabytes: allocations beyond fail. The
  // address sanitizer reserves terabytes of shadow memory, so its builds go without; the
  // header checks and the time limit still hold there.
#if !defined(VORN_ADDRESS_SANITIZER)
  setLimit(RLIMIT_AS, ADDRESS_SPACE_LIMIT, ADDRESS_SPACE_LIMIT);
#endif
  // Processor time as the caller's wall-clock limit, in case the caller is gone.
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(vorn::DEFAULT_DECODE_TIME_LIMIT);
  setLimit(RLIMIT_CPU, rlim_t(seconds.count()), rlim_t(seconds.count()) + 1);
  // A decoder crash on a damaged file is expected and leaves no core file behind.
  setLimit(RLIMIT_CORE, 0, 0);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Ends with the caller rather than decoding for nobody.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
}

// The image library's file access, replaced so that the one file it opens is opened here, and
// the filter put on straight after: every byte of the file is parsed under the filter. The
// library may open the file more than once (to find its type first); it gets the same stream
// back from the start. It can open no other file.
struct ConfinedFile {
  const char* path = nullptr;
  std::FILE* stream = nullptr;
  char buffer[FILE_BUFFER_SIZE];
};
ConfinedFile confinedFile;

ILHANDLE ILAPIENTRY openConfined(ILconst_string name) {
  if (confinedFile.path == nullptr || std::strcmp(name, confinedFile.path) != 0) return nullptr;
  if (confinedFile.stream != nullptr) {
    std::rewind(confinedFile.stream);
    return confinedFile.stream;
  }
  // Not blocking, so that a FIFO without a writer does not hold the decoder at the open.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::FILE* stream = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::fdopen(fd, "rb")
                                                                        : nullptr;
  if (stream == nullptr ||
      std::setvbuf(stream, confinedFile.buffer, _IOFBF, sizeof confinedFile.buffer) != 0 ||
      !vorn::confineToDecoding(fd, STDOUT_FILENO)) {
    // Without the filter nothing is decoded: a kernel without seccomp fails every load.
    std::_Exit(1);
  }
  confinedFile.stream = stream;
  // For the tests: a decoder told to create a file once confined must die trying.
  if (const char* probe = std::getenv(FILTER_PROBE_VARIABLE)) {
    ::open(probe, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  }
  return stream;
}

// The stream stays open for a later open of the same file; the process ends soon after.
void ILAPIENTRY closeConfined(ILHANDLE) {}

ILboolean ILAPIENTRY endOfConfined(ILHANDLE handle) {
  return std::feof(static_cast<std::FILE*>(handle)) != 0 ? IL_TRUE : IL_FALSE;
}

ILint ILAPIENTRY getcConfined(ILHANDLE handle) {
  return std::fgetc(static_cast<std::FILE*>(handle));
}

ILint ILAPIENTRY readConfined(void* buffer, ILuint size, ILuint count, ILHANDLE handle) {
  return ILint(std::fread(buffer, size, count, static_cast<std::FILE*>(handle)));
}

ILint ILAPIENTRY seekConfined(ILHANDLE handle, ILint offset, ILint origin) {
  return std::fseek(static_cast<std::FILE*>(handle), offset, origin);
}

ILint ILAPIENTRY tellConfined(ILHANDLE handle) {
  return ILint(std::ftell(static_cast<std::FILE*>(handle)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  limitThisProcess();
  // The image keeps DevIL started; the picture goes out straight from the decoder's buffer.
  const vorn::Image keepsTheDecoderStarted(1, 1, 24);
  // Only a regular file is decoded: opening a FIFO or a device could block or never end.
  struct stat info {};
  if (::stat(argv[1], &info) == 0 && !S_ISREG(info.st_mode)) {
    std::_Exit(vorn::writeDecodeFailure(STDOUT_FILENO, vorn::STATUS_READ_ERROR) ? 0 : 1);
  }
  confinedFile.path = argv[1];
  ilSetRead(openConfined, closeConfined, endOfConfined, getcConfined, readConfined, seekConfined,
            tellConfined);
  bool decoded = false;
  vorn::decodeImageFile(argv[1], [&decoded](const vorn::DecodedPicture& picture) {
    decoded = true;
    // The pipe holds the decoder's own pages of the picture until the caller has read them,
    // so nothing may change them any more: end here, before the decoder frees its image.
    if (vorn::writeDecodeAnswer(STDOUT_FILENO, picture)) std::_Exit(0);
    return false;
  });
  if (decoded) std::_Exit(1);  // a failed write leaves an answer the caller refuses
  // An unreadable file stays one; whatever else failed is a bad file to the caller.
  const vorn::StatusCode status = vorn::takeStatus() == vorn::STATUS_READ_ERROR
                                      ? vorn::STATUS_READ_ERROR
                                      : vorn::STATUS_BAD_FORMAT;
  std::_Exit(vorn::writeDecodeFailure(STDOUT_FILENO, status) ? 0 : 1);
}
