/*
 * Checks how image files are opened and read, mostly through the two ways of loading an image,
 * which must refuse the same files with the same status and the same kind of detail. The files are
 * made in a temporary folder: a FIFO, a folder, a sparse oversized file, a PNG with a changed
 * header and plain text. Details are read before the status is taken, because taking it clears
 * them. The last test calls the reading functions directly, on a file and on a pipe.
 */
#include "core/image_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/image.h"
#include "core/status.h"
#include "testing/file_fixtures.h"
#include "testing/image_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn {
namespace {

using testing::TempDir;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What is not a regular file is refused at once, by the isolated load and the one in this
// process alike, without waiting for a writer or reading a device's endless bytes.
TEST(ImageFile, WhatIsNotARegularFileIsRefusedBeforeDecoding) {
  TempDir dir;
  const std::string fifo = dir.file("waiting.png");
  // Nothing ever opens the writing end, so an open that waited for a writer would hang the test
  // here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.file("folder.jpg");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    for (const bool isolated : {true, false}) {
      SCOPED_TRACE(path + (isolated ? " isolated" : " in process"));
      // Two pixels wide, so that the width check at the end shows that a refused load left the old
      // picture in place.
      Image image = testing::makeRgbImage(2, 1, [](auto, auto) { return 0x102030u; });
      EXPECT_FALSE(isolated ? image.loadImage(path.c_str())
                            : image.loadImageInProcess(path.c_str()));
      const std::string detail = statusDetail();
      EXPECT_EQ(takeStatus(), STATUS_READ_ERROR);
      // Searching backwards from position 0 can only match at the start, so this tests for a
      // prefix.
      EXPECT_EQ(detail.rfind(path + ": opening: ", 0), 0u) << detail;
      EXPECT_EQ(image.width, 2u);
    }
  }
}

TEST(ImageFile, RefusalsNameTheFileTheStageAndTheLimit) {
  TempDir dir;
  // A file beyond the size limit (sparse: no disk is used).
  const std::string large = dir.file("large.tga");
  testing::writeFileBytes(large, "");
  // One byte over the limit, the smallest size that is refused.
  ASSERT_EQ(::truncate(large.c_str(), off_t(MAX_IMAGE_FILE_BYTES) + 1), 0);
  const std::string huge = dir.file("huge.png");
  testing::writeFileBytes(huge, testing::makePng(1, 1, 2, 8, {1, 2, 3}));
  std::string bytes = testing::readFileBytes(huge);
  // A PNG's width is the big-endian number at byte 16, after the signature, the chunk length and
  // "IHDR": 0x4E20 is 20000. The chunk's checksum no longer fits, but the size is refused before
  // decoding could notice.
  bytes[16] = 0, bytes[17] = 0, bytes[18] = 0x4E, bytes[19] = 0x20;  // 20000 wide
  testing::writeFileBytes(huge, bytes);
  const std::string text = dir.file("text.png");
  testing::writeFileBytes(text, "not a picture");
  struct Case {
    std::string path;
    StatusCode status;
    std::vector<std::string> said;
  };
  // The expected words include the stage, so a file refused for the right reason at the wrong step
  // still fails. The wide picture has only 20000 pixels in all; its side alone is over the limit.
  const Case cases[] = {
      {large, STATUS_BAD_FORMAT, {"opening", std::to_string(MAX_IMAGE_FILE_BYTES) + " bytes"}},
      {huge, STATUS_BAD_FORMAT, {"checking the size", "20000 x 1", "16384 pixels a side"}},
      {text, STATUS_BAD_FORMAT, {"decoding"}},
      {dir.file("missing.png"), STATUS_READ_ERROR, {"opening", "No such file"}},
  };
  for (const Case& c : cases) {
    for (const bool isolated : {true, false}) {
      SCOPED_TRACE(c.path + (isolated ? " isolated" : " in process"));
      Image image(1, 1, 24);
      EXPECT_FALSE(isolated ? image.loadImage(c.path.c_str())
                            : image.loadImageInProcess(c.path.c_str()));
      const std::string detail = statusDetail();
      EXPECT_EQ(takeStatus(), c.status);
      EXPECT_EQ(detail.rfind(c.path + ": ", 0), 0u) << detail;
      for (const std::string& part : c.said) EXPECT_TRUE(contains(detail, part)) << detail;
      EXPECT_EQ(statusDetail(), "");  // taking the status clears its detail
    }
  }
}

TEST(ImageFile, ReadsTheWholeOfWhatIsOpen) {
  TempDir dir;
  std::string content(200000, 'x');
  // 31 is odd, so the bytes run through all 256 values, zero included, and stopping at a zero byte
  // would show.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 31);
  testing::writeFileBytes(dir.file("bytes"), content);
  const int fd = openImageFile(dir.file("bytes").c_str());
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(readImageBytes(fd, bytes));
  ::close(fd);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);

  // A pipe has no size to go by: it is read to its end too.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Three bytes fit in the pipe's buffer, so the write does not wait for a reader. The writing end
  // must be closed before reading, or the read would never see the end.
  ASSERT_EQ(::write(fds[1], "abc", 3), 3);
  ::close(fds[1]);
  // The vector still holds the 200000 bytes from before; none of them may remain.
  ASSERT_TRUE(readImageBytes(fds[0], bytes));
  ::close(fds[0]);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");

  setStatus(STATUS_BAD_FORMAT);
  setStatusDetail("decoding: why");
  nameFileInStatusDetail("a.png");
  nameFileInStatusDetail("a.png");
  EXPECT_EQ(statusDetail(), "a.png: decoding: why");
  // Clears the status set by hand, so it does not reach a later test.
  takeStatus();
}

}  // namespace
}  // namespace vorn
