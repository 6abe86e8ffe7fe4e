// The image decoder helper: decodes the image file open on its standard input (its argument is
// the file's name, for the decoder's choice by extension) within bounds of memory, processor
// time and no core dump, and writes the answer to its standard output. It opens no file itself,
// and from the moment it has the file's bytes a system-call filter holds: the decoder uses
// memory and writes its answer, and any other call kills it.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/address_sanitizer.h"
#include "core/decode_answer.h"
#include "core/image.h"
#include "core/image_file.h"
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

// Room for the file's bytes, for four copies of the largest picture at 4 bytes a pixel (a
// reader's own buffer, the decoder's image and its conversion, and the upright copy) and for
// the libraries.
[[maybe_unused]] constexpr rlim_t ADDRESS_SPACE_LIMIT =
    vorn::MAX_IMAGE_FILE_BYTES + 4 * vorn::MAX_IMAGE_PIXELS * 4 + (rlim_t(512) << 20);

// The environment variable of the tests' probe of the filter (see confine).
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

// Puts the filter on: every byte of the file is parsed under it. Without the filter nothing is
// decoded (a kernel without seccomp fails every load).
void confine() {
  if (!vorn::confineToDecoding(STDIN_FILENO, STDOUT_FILENO)) std::_Exit(1);
  // For the tests: a decoder told to create a file once confined must die trying.
  if (const char* probe = std::getenv(FILTER_PROBE_VARIABLE)) {
    ::open(probe, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  limitThisProcess();
  // The image keeps DevIL started; the picture goes out straight from the decoder's buffer.
  const vorn::Image keepsTheDecoderStarted(1, 1, 24);
  bool decoded = false;
  std::vector<std::uint8_t> bytes;
  if (vorn::readImageBytes(STDIN_FILENO, bytes)) {
    confine();
    // A failure leaves its status for the answer below.
    (void)vorn::decodeImageBytes(bytes, argv[1], [&decoded](const vorn::DecodedPicture& picture) {
      decoded = true;
      // The pipe holds the decoder's own pages of the picture until the caller has read them,
      // so nothing may change them any more: end here, before the decoder frees its image.
      if (vorn::writeDecodeAnswer(STDOUT_FILENO, picture)) std::_Exit(0);
      return false;
    });
  }
  // The helper ends with _Exit on every path: once confined it may not run the exit handlers
  // (the leak checker of sanitizer builds stops the world with calls the filter forbids).
  if (decoded) std::_Exit(1);  // a failed write leaves an answer the caller refuses
  // An unreadable file stays one; whatever else failed is a bad file to the caller.
  const std::string detail = vorn::statusDetail();
  const vorn::StatusCode status = vorn::takeStatus() == vorn::STATUS_READ_ERROR
                                      ? vorn::STATUS_READ_ERROR
                                      : vorn::STATUS_BAD_FORMAT;
  std::_Exit(vorn::writeDecodeFailure(STDOUT_FILENO, status, detail) ? 0 : 1);
}
