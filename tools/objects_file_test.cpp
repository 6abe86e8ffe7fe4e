/*
 * Checks how outline files are read and how their points are held against the size of a
 * photograph. Files are written to a temporary directory and read back with readObjectsFile, while
 * the range check works on outlines built in memory. Refusals are matched by parts of their
 * message, so a change of wording in the implementation has to be made here too.
 */
#include "tools/objects_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/file_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn::tools {
namespace {

TEST(ObjectsFile, ReadsTheOutlinesInOrder) {
  testing::TempDir dir;
  const std::string path = dir.file("objects.json");
  testing::writeFileBytes(path,
                          R"({"objects": [[[10, 20.5], [30, 5], [50, 20]],
                                          [[1, 2], [3, 4], [5, 6], [7, 8.25]]]})");
  std::vector<ObjectOutline> objects;
  std::string error;
  ASSERT_TRUE(readObjectsFile(path, objects, error)) << error;
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].points, (std::vector<PixelPoint>{{10, 20.5}, {30, 5}, {50, 20}}));
  EXPECT_EQ(objects[1].points.back(), (PixelPoint{7, 8.25}));

  // The vector still holds the two outlines of the first read, so finding it empty shows that a
  // read replaces the contents rather than adding to them.
  testing::writeFileBytes(path, R"({"objects": []})");
  ASSERT_TRUE(readObjectsFile(path, objects, error)) << error;
  EXPECT_TRUE(objects.empty());
}

TEST(ObjectsFile, RefusalsNameTheFileAndWhatIsWrong) {
  testing::TempDir dir;
  const struct {
    const char* text;  // null: no such file
    const char* message;
  } cases[] = {
      {nullptr, "cannot read the file"},
      {"", "not a JSON document"},
      {"{\"objects\": [[[1, 2], [3, 4], [5, 6]]", "not a JSON document"},
      {"[[[1, 2], [3, 4], [5, 6]]]", "expected {\"objects\": [[[x, y]"},
      {"{\"outlines\": []}", "expected {\"objects\""},
      {"{\"objects\": 3}", "expected {\"objects\""},
      {"{\"objects\": [[[1, 2], [3, 4], [5, 6]], 7]}", "object 2 is not a list of points"},
      {"{\"objects\": [[[1, 2], [3, 4]]]}", "object 1 has 2 points; an object needs at least 3"},
      {"{\"objects\": [[[1, 2], [3, 4], [5, \"6\"]]]}", "object 1, point 3 is not [x, y]"},
      {"{\"objects\": [[[1, 2], [3, 4, 5], [5, 6]]]}", "object 1, point 2 is not [x, y]"},
      {"{\"objects\": [[[1, 2], [3, 4], [5, null]]]}", "object 1, point 3 is not [x, y]"},
      {"{\"objects\": [[[1, 2], [3, 4], [1e400, 6]]]}", "not a JSON document: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "missing" : c.text);
    const std::string path = dir.file("objects.json");
    // The cases share one path, so the previous file is removed first and a null text really meets
    // no file.
    std::filesystem::remove(path);
    if (c.text != nullptr) testing::writeFileBytes(path, c.text);
    // One outline is put in beforehand so that the size check at the end can tell an untouched
    // list from a cleared one.
    std::vector<ObjectOutline> objects = {{{{1, 1}, {2, 2}, {3, 1}}}};
    std::string error;
    EXPECT_FALSE(readObjectsFile(path, objects, error));
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("--objects " + path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(objects.size(), 1u);  // left as it was
  }
  std::vector<ObjectOutline> objects;
  std::string error;
  // A directory exists but is not a regular file, and must be refused like a missing one.
  EXPECT_FALSE(readObjectsFile(dir.path().string(), objects, error));
  EXPECT_NE(error.find("cannot read the file"), std::string::npos) << error;
}

TEST(ObjectsFile, PointsMustLieInThePhotographEdgesIncluded) {
  const std::vector<ObjectOutline> inside = {{{{0, 0}, {640, 480}, {0, 480}}}};
  std::string error;
  EXPECT_TRUE(outlinesInsidePhotograph(inside, 640, 480, error)) << error;
  // Each point crosses one edge only: right, left, bottom, then top.
  for (const PixelPoint outside : {PixelPoint{640.5, 10}, PixelPoint{-0.25, 10},
                                   PixelPoint{10, 480.01}, PixelPoint{10, -3}}) {
    // The valid outline comes first, so the message must pass over it and name object 2, point 3,
    // counting from 1.
    std::vector<ObjectOutline> objects = inside;
    objects.push_back({{{1, 1}, {2, 2}, outside}});
    EXPECT_FALSE(outlinesInsidePhotograph(objects, 640, 480, error));
    EXPECT_EQ(error.rfind("object 2, point 3 (", 0), 0u) << error;
    EXPECT_NE(error.find("lies outside the photograph of 640 x 480 pixels"), std::string::npos)
        << error;
  }
}

}  // namespace
}  // namespace vorn::tools
