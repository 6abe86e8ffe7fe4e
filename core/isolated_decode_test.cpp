#include "core/isolated_decode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/address_sanitizer.h"
#include "core/decode_answer.h"
#include "core/status.h"
#include "testing/file_fixtures.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace vorn {
namespace {

using testing::TempDir;

std::string little16(std::uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string little32(std::uint32_t v) { return little16(v & 0xFFFF) + little16(v >> 16); }
std::string big16(std::uint32_t v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string big32(std::uint32_t v) { return big16(v >> 16) + big16(v & 0xFFFF); }

// The image every failed load must leave as it was.
Image previousContent() {
  return testing::makeRgbImage(2, 1, [](auto x, auto) { return x ? 0x123456u : 0x654321u; });
}

void expectPreviousContent(const Image& image) {
  ASSERT_EQ(image.width, 2u);
  ASSERT_EQ(image.height, 1u);
  ASSERT_EQ(image.bitsPerPixel, 24);
  EXPECT_EQ(image.rows[0][3], 0x12);
  EXPECT_EQ(image.rows[0][5], 0x56);
}

// Loads into an image of known content; returns the status of the load (0 when it loaded).
StatusCode failedLoadStatus(const std::string& path) {
  Image image = previousContent();
  takeStatus();
  if (image.loadImage(path.c_str())) return STATUS_OK;
  expectPreviousContent(image);
  return takeStatus();
}

// Runs another program as the decoder for the lifetime of the object.
class DecoderStandIn {
 public:
  explicit DecoderStandIn(const std::string& program) { setDecoderProgramOverride(program); }
  ~DecoderStandIn() {
    setDecoderProgramOverride("");
    setDecodeTimeLimit(DEFAULT_DECODE_TIME_LIMIT);
  }
};

// A shell script standing in for the decoder.
std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.file(name);
  testing::writeFileBytes(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// What a sound decoder sends for a small palette image, as a file.
std::string writeSoundAnswer(const TempDir& dir, const Image& image) {
  const std::string path = dir.file("answer");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_TRUE(writeDecodeAnswer(fd, pictureOf(image)));
  ::close(fd);
  return path;
}

Image paletteImage() {
  Image image = testing::makeGrayImage(3, 2, [](auto x, auto y) { return std::uint8_t(x + y); });
  image.bitsPerPixel = 2;
  image.paletteHasAlpha = true;
  image.palette.reset(new std::uint8_t[16]{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6});
  return image;
}

// A GIF whose 8 x 8 frame is placed at row 65280 of its 1024 x 8 canvas: the GIF reader
// writes the frame there, far beyond the canvas's pixels, and the decoder dies of it (in
// sanitizer builds the decoder's report of that fault is expected output of the test).
std::string frameOutsideCanvasGif() {
  std::string gif = "GIF89a" + little16(1024) + little16(8) + std::string("\xF1\0\0", 3);
  gif += std::string("\xFF\0\0\0\xFF\0\0\0\xFF\x09\x09\x09", 12);  // four colours
  gif += "," + little16(0) + little16(0xFF00) + little16(8) + little16(8) + std::string(1, '\0');
  gif += std::string("\x02\x0D\xC4\x24\x0C\x35\xAF\x97\x63\x32\x52\x68\x1F\x66\x05\0;", 17);
  return gif;
}

void expectSameImage(const Image& a, const Image& b) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  ASSERT_EQ(a.bitsPerPixel, b.bitsPerPixel);
  ASSERT_EQ(a.bytesPerPixel, b.bytesPerPixel);
  ASSERT_EQ(a.paletteHasAlpha, b.paletteHasAlpha);
  EXPECT_EQ(0, std::memcmp(a.pixels.get(), b.pixels.get(), a.pixelBytes()));
  ASSERT_EQ(a.palette == nullptr, b.palette == nullptr);
  if (a.palette != nullptr) {
    const std::size_t size = std::size_t(a.paletteEntries()) * a.paletteEntrySize();
    EXPECT_EQ(0, std::memcmp(a.palette.get(), b.palette.get(), size));
  }
  EXPECT_EQ(a.rows[a.height - 1], a.pixels.get() + (a.height - 1) * a.width * a.bytesPerPixel);
}

TEST(IsolatedDecode, GivesWhatDecodingInThisProcessGives) {
  TempDir dir;
  const auto colour = [](std::uint32_t x, std::uint32_t y) {
    return x * 0x010203u ^ y * 0x300201u;
  };
  Image rgba(7, 5, 32);
  for (std::size_t i = 0; i < rgba.pixelBytes(); ++i) rgba.pixels[i] = std::uint8_t(i * 37);
  const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 4, 4};
  const std::vector<testing::BmpColour> colours(5, testing::BmpColour{10, 200, 30});
  testing::writeFileBytes(dir.file("palette.bmp"),
                          testing::makePaletteBmp(4, 3, 8, colours, indices));
  testing::writeFileBytes(dir.file("gray.png"), testing::makePng(3, 1, 0, 8, {0, 128, 255}));
  ASSERT_TRUE(testing::makeRgbImage(300, 200, colour).saveImage(dir.file("rgb.tga").c_str()));
  ASSERT_TRUE(testing::makeRgbImage(64, 48, colour).saveImage(dir.file("photo.jpg").c_str()));
  ASSERT_TRUE(rgba.saveImage(dir.file("rgba.png").c_str()));
  // Every format the image library writes too, each read by the decoder under its system-call
  // filter: a call that a reader needs and the filter lacks would kill the decoder here.
  const std::vector<std::string> alsoWritten = {"rgb.bmp", "rgb.tif", "rgb.ppm", "rgb.pcx",
                                               "rgb.sgi", "rgb.psd", "rgb.dds"};
  for (const std::string& name : alsoWritten) {
    ASSERT_TRUE(testing::makeRgbImage(33, 17, colour).saveImage(dir.file(name).c_str())) << name;
  }
  std::vector<std::string> names = {"palette.bmp", "gray.png", "rgb.tga", "photo.jpg", "rgba.png"};
  names.insert(names.end(), alsoWritten.begin(), alsoWritten.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Image here(1, 1, 24), isolated(1, 1, 24);
    ASSERT_TRUE(here.loadImageInProcess(dir.file(name).c_str())) << takeStatus();
    ASSERT_TRUE(isolated.loadImage(dir.file(name).c_str())) << takeStatus();
    expectSameImage(here, isolated);
  }
}

// The decoder lends its pixel pages to the pipe and ends at once: what the reader takes after
// the decoder is gone must still be the picture.
TEST(IsolatedDecode, AnswerReadAfterTheDecoderEndedIsIntact) {
  TempDir dir;
  const std::string path = dir.file("small.tga");
  const Image picture = testing::makeRgbImage(40, 30, [](auto x, auto y) { return x * 977 + y; });
  ASSERT_TRUE(picture.saveImage(path.c_str()));
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, path.c_str(), O_RDONLY, 0);
  const std::string program = decoderProgramPath();
  char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                       nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
  ::close(fds[0]);
  ASSERT_EQ(answer.size(), DECODE_ANSWER_HEADER_SIZE + picture.pixelBytes());
  EXPECT_EQ(0, std::memcmp(answer.data() + DECODE_ANSWER_HEADER_SIZE, picture.pixels.get(),
                           picture.pixelBytes()));
}

TEST(IsolatedDecode, DecoderCrashOnADamagedGifFailsOnlyTheLoad) {
  TempDir dir;
  const std::string path = dir.file("frame-outside.gif");
  testing::writeFileBytes(path, frameOutsideCanvasGif());
  EXPECT_EQ(failedLoadStatus(path), STATUS_BAD_FORMAT);

  // The same frame inside the canvas is a good file, and loading goes on working.
  std::string good = frameOutsideCanvasGif();
  good[6 + 7 + 12 + 3] = 0;
  good[6 + 7 + 12 + 4] = 0;
  testing::writeFileBytes(path, good);
  Image image = previousContent();
  ASSERT_TRUE(image.loadImage(path.c_str())) << takeStatus();
  EXPECT_EQ(image.width, 1024u);
  EXPECT_EQ(image.bitsPerPixel, 2);
}

TEST(IsolatedDecode, ForgedHugeHeadersAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string bmpInfo = little32(40) + little32(30000) + little32(30000) + little16(1) +
                              little16(24) + std::string(24, '\0');
  const Case cases[] = {
      {"huge.bmp", "BM" + little32(70) + little32(0) + little32(54) + bmpInfo + "0123456789abcdef"},
      {"huge.gif", "GIF89a" + little16(30000) + little16(30000) + std::string("\xF1\0\0", 3) +
                       std::string(12, '\x11') + ";"},
      {"huge.png", "\x89PNG\r\n\x1a\n" + big32(13) + "IHDR" + big32(100000) + big32(100000) +
                       std::string("\x08\x02\0\0\0", 5) + big32(0)},
      {"huge.jpg", "\xFF\xD8\xFF\xC0" + big16(17) + "\x08" + big16(20000) + big16(20000) +
                       std::string("\x03\x01\x11\0\x02\x11\0\x03\x11\0", 10)},
      {"huge-rle.tga", std::string("\0\0\x0A", 3) + std::string(9, '\0') + little16(20000) +
                           little16(20000) + std::string("\x18\0", 2) +
                           std::string("\xFF\x01\x02\x03", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::writeFileBytes(dir.file(c.name), c.bytes);
    EXPECT_EQ(failedLoadStatus(dir.file(c.name)), STATUS_BAD_FORMAT);
  }
}

#if !defined(VORN_ADDRESS_SANITIZER)
// A format without a header check: the decoder's address-space limit makes its allocation for
// 30000 x 30000 pixels fail at once instead of filling gigabytes. (The address sanitizer cannot
// run under that limit, so its builds leave this to the time limit.)
TEST(IsolatedDecode, DecoderMemoryIsBounded) {
  TempDir dir;
  std::string pcx = std::string("\x0A\x05\x01\x08", 4) + little16(0) + little16(0) +
                    little16(29999) + little16(29999) + little16(72) + little16(72);
  pcx += std::string(48, '\0') + std::string("\0\x03", 2) + little16(30000) + little16(1);
  pcx += std::string(58, '\0') + std::string(16, '\xC1');
  testing::writeFileBytes(dir.file("huge.pcx"), pcx);
  EXPECT_EQ(failedLoadStatus(dir.file("huge.pcx")), STATUS_BAD_FORMAT);
}
#endif

TEST(IsolatedDecode, EveryWayADecoderCanFailGivesBadFormat) {
  TempDir dir;
  const Image sound = paletteImage();
  const std::string answer = writeSoundAnswer(dir, sound);
  const std::size_t size = testing::readFileBytes(answer).size();
  DecodeAnswerHeader huge;
  huge.width = huge.height = 60000;
  huge.bitsPerPixel = 24;
  huge.bytesPerPixel = 3;
  huge.pixelSize = 60000ull * 60000 * 3;
  const DecodeAnswerBytes hugeBytes = encodeAnswerHeader(huge);
  testing::writeFileBytes(dir.file("huge-answer"),
                          std::string(hugeBytes.begin(), hugeBytes.end()) + "pixels");

  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"segmentation fault", "kill -SEGV $$"},
      {"abort", "kill -ABRT $$"},
      {"killed", "kill -KILL $$"},
      {"ends without a word", "exit 0"},
      {"fails", "exit 3"},
      {"garbage", "echo hello"},
      {"half a header", "head -c 16 " + answer},
      {"cut short in the pixels", "head -c " + std::to_string(size - 1) + " " + answer},
      {"a byte too many", "cat " + answer + "; printf x"},
      {"complete answer, then a failure code", "cat " + answer + "; exit 1"},
      {"complete answer, then a crash", "cat " + answer + "; kill -SEGV $$"},
      {"header announcing 3.6 Gpx", "cat " + dir.file("huge-answer")},
  };
  // The file must exist: it is opened before any decoder starts.
  const std::string any = dir.file("any.png");
  testing::writeFileBytes(any, "any bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecoderStandIn decoder(writeScript(dir, "decoder", c.script));
    EXPECT_EQ(failedLoadStatus(any), STATUS_BAD_FORMAT);
  }

  // The stand-in that sends the sound answer loads: the answer alone makes the image.
  DecoderStandIn decoder(writeScript(dir, "decoder", "cat " + answer));
  Image image = previousContent();
  ASSERT_TRUE(image.loadImage(any.c_str())) << takeStatus();
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.bitsPerPixel, 2);
  EXPECT_EQ(image.bytesPerPixel, 1);
  EXPECT_TRUE(image.paletteHasAlpha);
  EXPECT_EQ(image.rows[1][2], 3);
  EXPECT_EQ(image.palette[15], 6);
}

TEST(IsolatedDecode, TheDecodersReasonReachesTheDetail) {
  TempDir dir;
  // The reason the decoder gives, and the one the caller finds when the decoder dies.
  const std::string png = dir.file("text.png");
  testing::writeFileBytes(png, "no picture here");
  Image image = previousContent();
  EXPECT_FALSE(image.loadImage(png.c_str()));
  EXPECT_EQ(statusDetail().rfind(png + ": decoding: ", 0), 0u) << statusDetail();
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);

  const std::string gif = dir.file("frame-outside.gif");
  testing::writeFileBytes(gif, frameOutsideCanvasGif());
  EXPECT_FALSE(image.loadImage(gif.c_str()));
  // (The address sanitizer turns the crash into its own exit code, or into an abort when told
  // to abort on errors.)
#if defined(VORN_ADDRESS_SANITIZER)
  EXPECT_TRUE(statusDetail() == gif + ": decoding: the decoder helper failed" ||
              statusDetail() == gif + ": decoding: the decoder helper crashed on the file")
      << statusDetail();
#else
  EXPECT_EQ(statusDetail(), gif + ": decoding: the decoder helper crashed on the file");
#endif
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);

  // A stand-in whose detail is not printable text is not believed.
  testing::writeFileBytes(dir.file("failure"), "");
  const int fd = ::open(dir.file("failure").c_str(), O_WRONLY);
  ASSERT_TRUE(writeDecodeFailure(fd, STATUS_BAD_FORMAT, "abc"));
  ::close(fd);
  std::string forged = testing::readFileBytes(dir.file("failure"));
  forged.back() = '\n';
  testing::writeFileBytes(dir.file("failure"), forged);
  DecoderStandIn decoder(writeScript(dir, "decoder", "cat " + dir.file("failure")));
  EXPECT_FALSE(image.loadImage(png.c_str()));
  EXPECT_EQ(statusDetail(),
            png + ": decoding: the decoder helper sent an answer that is not sound");
  EXPECT_EQ(takeStatus(), STATUS_BAD_FORMAT);
  expectPreviousContent(image);
}

TEST(IsolatedDecode, HangingDecoderIsKilled) {
  TempDir dir;
  const std::string answer = writeSoundAnswer(dir, paletteImage());
  for (const std::string& before : {std::string(), "cat " + answer + "; exec 1>&-; "}) {
    SCOPED_TRACE(before);
    ::unlink(dir.file("pid").c_str());
    DecoderStandIn decoder(
        writeScript(dir, "decoder", before + "echo $$ > " + dir.file("pid") + "; exec sleep 60"));
    setDecodeTimeLimit(std::chrono::milliseconds(1000));
    testing::writeFileBytes(dir.file("any.png"), "any bytes");
    EXPECT_EQ(failedLoadStatus(dir.file("any.png")), STATUS_BAD_FORMAT);
    const std::string pidText = testing::readFileBytes(dir.file("pid"));
    ASSERT_FALSE(pidText.empty());
    const pid_t pid = std::stoi(pidText);
    // Killed and reaped: the process is gone.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
}

TEST(IsolatedDecode, MissingDecoderIsAReadErrorAndNothingIsDecodedHere) {
  TempDir dir;
  const std::string photo = dir.file("picture.bmp");
  ASSERT_TRUE(previousContent().saveImage(photo.c_str()));
  for (const std::string& program : {dir.file("no-such-decoder"), dir.file("not-executable")}) {
    SCOPED_TRACE(program);
    testing::writeFileBytes(dir.file("not-executable"), "#!/bin/sh\n");
    DecoderStandIn decoder(program);
    EXPECT_EQ(decoderProgramPath(), "");
    Image image = previousContent();
    takeStatus();
    EXPECT_FALSE(image.loadImage(photo.c_str()));
    expectPreviousContent(image);
    // An installation fault, naming where the decoder was looked for.
    EXPECT_EQ(statusDetail(), "Installation fault: no image decoder program at " + program);
    EXPECT_EQ(takeStatus(), STATUS_READ_ERROR);
  }
}

// The decoder is confined while it reads the file: one that tries to create a file then (as a
// probe variable tells it to) is killed, and the load fails as for a bad file.
TEST(IsolatedDecode, TheDecoderCannotCreateAFileWhileDecoding) {
  TempDir dir;
  const std::string photo = dir.file("picture.bmp");
  ASSERT_TRUE(previousContent().saveImage(photo.c_str()));
  const std::string probe = dir.file("created-by-the-decoder");
  ::setenv("VORN_DECODER_FILTER_PROBE", probe.c_str(), 1);
  const StatusCode status = failedLoadStatus(photo);
  ::unsetenv("VORN_DECODER_FILTER_PROBE");
  EXPECT_EQ(status, STATUS_BAD_FORMAT);
  EXPECT_FALSE(std::filesystem::exists(probe));
  // Without the probe the same file loads.
  Image image(1, 1, 24);
  EXPECT_TRUE(image.loadImage(photo.c_str())) << takeStatus();
}

// Opening a FIFO without a writer blocks, and a device may never end: both are refused before
// decoding (a decoder held up would give a bad file after the time limit instead).
TEST(IsolatedDecode, AFifoOrADeviceIsARefusedReadAtOnce) {
  TempDir dir;
  const std::string fifo = dir.file("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(failedLoadStatus(path), STATUS_READ_ERROR);
  }
}

TEST(IsolatedDecode, TheBuiltDecoderIsFound) {
  // This test program is in the build tree, so it runs the decoder built with it, which is
  // built in the same folder.
  const std::string program = decoderProgramPath();
  EXPECT_EQ(program, expectedDecoderProgramPath());
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(std::filesystem::path(program), self.parent_path() / DECODER_PROGRAM_NAME);
  Image image = previousContent();
  EXPECT_FALSE(image.loadImage(nullptr));
  EXPECT_EQ(takeStatus(), STATUS_READ_ERROR);
}

TEST(IsolatedDecode, LoadsWhileOtherThreadsHoldLocksAndAllocate) {
  TempDir dir;
  const std::string path = dir.file("picture.jpg");
  ASSERT_TRUE(testing::makeRgbImage(320, 240, [](auto x, auto y) {
                return x * y;
              }).saveImage(path.c_str()));
  std::atomic<bool> stop{false};
  std::mutex held;
  std::vector<std::thread> threads;
  std::unique_lock<std::mutex> holding(held);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&stop] {
      for (std::size_t n = 0; !stop; n = (n + 4099) % 65536) std::vector<std::uint8_t> churn(n);
    });
  }
  threads.emplace_back([&held] { std::lock_guard<std::mutex> waiting(held); });
  for (int i = 0; i < 10; ++i) {
    Image image(1, 1, 24);
    ASSERT_TRUE(image.loadImage(path.c_str())) << takeStatus();
    EXPECT_EQ(image.width, 320u);
  }
  // And from a thread other than the first.
  bool loaded = false;
  std::thread([&loaded, &path] {
    Image image(1, 1, 24);
    loaded = image.loadImage(path.c_str());
  }).join();
  EXPECT_TRUE(loaded);
  holding.unlock();
  stop = true;
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace vorn
