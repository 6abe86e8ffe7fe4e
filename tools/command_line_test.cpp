/*
 * Feeds argument lists to the parser and compares the filled CommandLine, or the error text, with
 * what is expected; the help text and the naming functions are called directly. Several tests
 * parse again and again into one CommandLine, which works because parseCommandLine resets it
 * first. The tests that loop over accepted and refused inputs take a fresh object for each input
 * and print that input on failure. Expected thread counts are worked out from the processors of
 * the running machine, so they hold on a machine of any size.
 */
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/settings_table.h"
#include "testing/file_fixtures.h"
#include "testing/temp_dir.h"

namespace vorn::tools {
namespace {

bool parse(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
  return parseCommandLine(arguments, line, error);
}

// The second image follows a --set value, which must not swallow it, and options may stand between
// images.
TEST(CommandLine, ImagesOutputAndOptions) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parse({"a.jpg", "--set", "computingSpeed=0", "b.png", "-o", "out.vorn", "--json",
                     "--distances", "120,10,11.5,12,13", "--show", "main_lines,textures",
                     "--intermediate", "pics", "--gltf", "out.glb"},
                    line, error))
      << error;
  EXPECT_EQ(line.images, (std::vector<std::string>{"a.jpg", "b.png"}));
  EXPECT_EQ(line.output, "out.vorn");
  EXPECT_EQ(line.gltf, "out.glb");
  EXPECT_TRUE(line.json);
  EXPECT_EQ(line.settings.computingSpeed, ComputingSpeed::NORMAL);
  // Not named on the line, so it must still hold its default.
  EXPECT_EQ(line.settings.highLevel, 20.0f);
  ASSERT_TRUE(line.distances.has_value());
  // Index 2 is the right wall; 11.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ((*line.distances)[2], 11.5f);
  EXPECT_EQ(line.show, SHOW_MAIN_LINES | SHOW_TEXTURES);
  EXPECT_EQ(line.intermediateDir, "pics");

  ASSERT_TRUE(parse({"x.jpg", "--show", "all", "--intermediate", "d"}, line, error));
  EXPECT_EQ(line.show, SHOW_ALL);
  // No image is given: help leaves the parser before the check that asks for one.
  ASSERT_TRUE(parse({"--help"}, line, error));
  EXPECT_TRUE(line.help);
}

TEST(CommandLine, SettingsKeepTheRangesOfTheDialogs) {
  struct Case {
    const char* assignment;
    bool accepted;
  };
  // Several pairs sit on both sides of a rule: 7 and 8 show that the filter window must be odd,
  // 512 and 500 that the texture size must be a power of two. "highLevel=" passes on an empty
  // value, while "computingSpeed" has no '=' and is stopped before any setting is looked up.
  const Case cases[] = {
      {"edgeFilter=2", true},           {"edgeFilter=3", false},
      {"thresholdMode=0", true},        {"thresholdMode=0.5", false},
      {"polarHoughThreshold=0.01", true}, {"polarHoughThreshold=0.001", false},
      {"polarHoughThreshold=1", false}, {"azimuthCells=4", true},
      {"azimuthCells=3", false},        {"filterWindowSize=7", true},
      {"filterWindowSize=8", false},    {"filterWindowSize=17", false},
      {"maxTextureSize=512", true},     {"maxTextureSize=500", false},
      {"maxTextureSize=8192", false},   {"fieldOfView=179", true},
      {"fieldOfView=180", false},       {"infiniteVpAngle=1.57", true},
      {"infiniteVpAngle=1.6", false},   {"maxAngleFromInfiniteVp=0", false},
      {"angleResolution=0", true},      {"angleResolution=-1", false},
      {"dericheAlpha=0.5", true},       {"dericheAlpha=-1", false},
      {"highLevel=abc", false},         {"highLevel=", false},
      {"highLevel=3", false},  // not above the default low level 5
      {"lowLevel=0", false},            {"noSuchSetting=1", false},
      {"computingSpeed", false},        {"refinedDetection=1", true},
      {"refinedDetection=2", false},    {"refinedDetection=0.5", false},
  };
  for (const Case& c : cases) {
    CommandLine line;
    std::string error;
    EXPECT_EQ(parse({"--set", c.assignment, "photo.jpg"}, line, error), c.accepted)
        << c.assignment << ": " << error;
    if (!c.accepted) {
      EXPECT_FALSE(error.empty());
    }
  }
}

// Each setting of the settings table is taken at the ends of its range and refused beyond them
// or off its kind, and the help lists it with its range and default.
TEST(CommandLine, SettingsFollowTheSettingsTable) {
  const std::string help = usageText();
  // Runs over the table itself, so a setting added there is tested without a change here.
  for (const SettingRule& rule : SETTING_TABLE) {
    SCOPED_TRACE(rule.name);
    const SettingBounds& range = rule.range;
    const bool whole = rule.kind != SettingKind::REAL;
    const auto text = [&](double value) { return formatSettingValue(rule, value); };
    // The expected line is put together from the table's own parts, with the default read from a
    // fresh Settings; a missing entry and a changed layout both fail.
    EXPECT_NE(help.find("  " + std::string(rule.name) + ": " + rule.rangeText + " (default " +
                        text(settingValue(Settings{}, rule)) + ")\n"),
              std::string::npos);

    std::vector<double> taken, refused;
    // Whole numbers are tried one step beyond the ends, real ones a thousandth of the range
    // beyond. An open end is itself among the refused values.
    const double step = whole ? 1.0 : (range.high - range.low) / 1000.0;
    (range.lowOpen ? refused : taken).push_back(range.low);
    (range.highOpen ? refused : taken).push_back(range.high);
    refused.push_back(range.low - step);
    refused.push_back(range.high + step);
    if (whole) refused.push_back(range.low + 0.5);
    // One above the low end breaks these kinds: an odd 7 would become 8, a power of two 256 would
    // become 257. For powers of two this needs a low end above 1, since 1 + 1 is a power of two
    // again.
    if (rule.kind == SettingKind::ODD_INTEGER || rule.kind == SettingKind::POWER_OF_TWO) {
      refused.push_back(range.low + 1);
    }
    for (const double value : taken) {
      Settings settings;
      std::string error;
      EXPECT_TRUE(applySetting(settings, rule.name, text(value), error)) << error;
      Settings expected;
      setSettingValue(expected, rule, value);
      // Comparing whole Settings also shows that no other setting moved.
      EXPECT_TRUE(settings == expected) << value;
    }
    for (const double value : refused) {
      Settings settings;
      std::string error;
      // applySetting is called directly, so the checks on the complete command line play no part;
      // the refusal must come from the setting's own rule and quote its range.
      EXPECT_FALSE(applySetting(settings, rule.name, text(value), error)) << value;
      EXPECT_NE(error.find(rule.rangeText), std::string::npos) << error;
    }
  }
}

TEST(CommandLine, RefinedDetectionIsOnUnlessSetOff) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parse({"photo.jpg"}, line, error)) << error;
  EXPECT_TRUE(line.settings.refinedDetection);
  ASSERT_TRUE(parse({"--set", "refinedDetection=0", "photo.jpg"}, line, error)) << error;
  EXPECT_FALSE(line.settings.refinedDetection);
  EXPECT_NE(usageText().find("refinedDetection: 0 or 1"), std::string::npos);
}

// --focal takes a number of pixels above 0 and needs the refined detection, which alone
// calibrates with a prior.
TEST(CommandLine, FocalLengthInPixels) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parse({"photo.jpg"}, line, error)) << error;
  EXPECT_FALSE(line.focal.has_value());
  ASSERT_TRUE(parse({"photo.jpg", "--focal", "812.5"}, line, error)) << error;
  ASSERT_TRUE(line.focal.has_value());
  EXPECT_EQ(*line.focal, 812.5);
  EXPECT_NE(usageText().find("--focal PIXELS"), std::string::npos);
  // 0 and -3 are numbers but not above 0, 12px leaves letters over, and the empty text must be
  // refused, not taken for a missing option.
  for (const char* bad : {"0", "-3", "abc", "inf", "nan", "12px", ""}) {
    CommandLine other;
    EXPECT_FALSE(parse({"photo.jpg", "--focal", bad}, other, error)) << bad;
    EXPECT_NE(error.find("--focal"), std::string::npos) << bad << ": " << error;
  }
  CommandLine classic;
  EXPECT_FALSE(
      parse({"photo.jpg", "--set", "refinedDetection=0", "--focal", "800"}, classic, error));
  EXPECT_NE(error.find("refinedDetection=1"), std::string::npos) << error;
}

TEST(CommandLine, ObjectsAreReadWithTheCommandLine) {
  testing::TempDir dir;
  const std::string path = dir.file("objects.json");
  // A single object of three points, the fewest the help text allows.
  testing::writeFileBytes(path, R"({"objects": [[[1, 2], [3, 4], [5, 6]]]})");
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parse({"a.jpg", "b.jpg", "--objects", path}, line, error)) << error;
  EXPECT_EQ(line.objectsFile, path);
  ASSERT_EQ(line.objects.size(), 1u);
  EXPECT_EQ(line.objects[0].points[2], (PixelPoint{5, 6}));
  const std::string usage = usageText();
  EXPECT_NE(usage.find("--objects FILE.json"), std::string::npos);
  EXPECT_NE(usage.find("{\"objects\": [[[x, y], [x, y], [x, y], ...], ...]}"), std::string::npos)
      << usage;
  // A batch cannot take them; a file the reader refuses ends the parsing with its message.
  EXPECT_FALSE(parse({"--output-dir", "out", "--objects", path, "a.jpg"}, line, error));
  // The batch is refused before the file is opened, so this message is not the reader's.
  EXPECT_NE(error.find("--objects"), std::string::npos);
  // Same path, now with one point; the message counts objects from 1.
  testing::writeFileBytes(path, R"({"objects": [[[1, 2]]]})");
  EXPECT_FALSE(parse({"a.jpg", "--objects", path}, line, error));
  EXPECT_NE(error.find("object 1 has 1 points"), std::string::npos) << error;
}

TEST(CommandLine, MistakesAreReported) {
  // Missing values, unknown names, numbers out of range and options that do not go together. The
  // first row is an empty line, which fails for want of an image.
  const std::vector<std::vector<std::string>> mistakes = {
      {},
      {"-o"},
      {"photo.jpg", "--gltf"},
      {"photo.jpg", "--frobnicate"},
      {"photo.jpg", "--show", "main_lines"},
      {"photo.jpg", "--intermediate", "d"},  // no picture asked for
      {"photo.jpg", "--show", "nothing", "--intermediate", "d"},
      {"photo.jpg", "--distances", "1,2,3"},
      {"photo.jpg", "--distances", "0,2,3,4,5"},
      {"photo.jpg", "--distances", "100,-5,20,20,20"},  // the left wall on the right
      {"photo.jpg", "--distances", "100,20,20,0,20"},
      {"photo.jpg", "--distances", "1,2,x,4,5"},
      {"photo.jpg", "--set"},
      {"photo.jpg", "--objects"},
      {"photo.jpg", "--set", "fieldOfView"},
      {"photo.jpg", "--jobs", "0"},
      {"photo.jpg", "--threads", "0"},
      {"photo.jpg", "--threads", "4097"},
      {"photo.jpg", "--threads", "two"},
      {"photo.jpg", "--name", "{stem}-x"},  // --name without a batch
      {"--output-dir", "out", "-o", "x.vorn", "photo.jpg"},
      {"--output-dir", "out", "--name", "a/{stem}", "photo.jpg"},
      {"--output-dir", "out", "a/photo.jpg", "b/photo.png"},  // both would write photo.vorn
  };
  for (const auto& arguments : mistakes) {
    CommandLine line;
    std::string error;
    std::string joined;
    for (const std::string& argument : arguments) joined += argument + " ";
    // A refusal with some message is enough; which check gave it is not tested, so a new row
    // should hold one mistake and be valid otherwise.
    EXPECT_FALSE(parse(arguments, line, error)) << joined;
    EXPECT_FALSE(error.empty()) << joined;
  }
}

TEST(CommandLine, ConventionsOfCommandLines) {
  CommandLine line;
  std::string error;
  // --option=value, and -- before names that look like options.
  ASSERT_TRUE(parse({"--output=out.vorn", "--set=computingSpeed=2", "--", "-odd.jpg"}, line,
                    error))
      << error;
  EXPECT_EQ(line.output, "out.vorn");
  EXPECT_EQ(line.settings.computingSpeed, ComputingSpeed::VERY_FAST);
  EXPECT_EQ(line.images, (std::vector<std::string>{"-odd.jpg"}));
  // --set takes one value: the image after it stays an image.
  ASSERT_TRUE(parse({"--set", "lowLevel=4", "a.jpg", "--set", "highLevel=30", "b.jpg"}, line,
                    error))
      << error;
  EXPECT_EQ(line.images, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(line.settings.lowLevel, 4.0f);
  EXPECT_EQ(line.settings.highLevel, 30.0f);

  ASSERT_TRUE(parse({"--version"}, line, error));
  EXPECT_TRUE(line.version);
  // rfind with start 0 matches at the beginning or not at all, which leaves the version number
  // itself open.
  EXPECT_EQ(versionText().rfind("vorn-rador-process ", 0), 0u);

  const std::string usage = usageText();
  for (const char* words : {"--output-dir", "--jobs", "--threads N", "--name", "--version", "Exit codes",
                            "3  some image", "default 100,20,20,20,20"}) {
    EXPECT_NE(usage.find(words), std::string::npos) << words;
  }
}

TEST(CommandLine, BatchesNameTheirOutputs) {
  CommandLine line;
  std::string error;
  // In a batch --gltf is a switch: the next argument stays an image.
  ASSERT_TRUE(parse({"--output-dir", "out", "--gltf", "a.jpg", "--jobs", "3", "dir/b.png"}, line,
                    error))
      << error;
  EXPECT_TRUE(line.batch());
  EXPECT_TRUE(line.batchGltf);
  EXPECT_EQ(line.images, (std::vector<std::string>{"a.jpg", "dir/b.png"}));
  // The requested count is kept although just two images are given; the cap by images enters the
  // thread share alone.
  EXPECT_EQ(line.jobs, 3u);
  // Three jobs share the processors; one photograph has them all, or what --threads says.
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  // Eight processors would give 4 threads; a single one would give 0, raised to 1.
  EXPECT_EQ(line.threads, std::max(1u, processors / 2));  // two images: two jobs at once
  ASSERT_TRUE(parse({"a.jpg"}, line, error)) << error;
  EXPECT_EQ(line.threads, processors);
  ASSERT_TRUE(parse({"a.jpg", "--threads", "6"}, line, error)) << error;
  EXPECT_EQ(line.threads, 6u);
  ASSERT_TRUE(parse({"--output-dir", "out", "a.jpg", "b.jpg", "--threads", "5"}, line, error));
  // An explicit --threads counts per photograph and is not divided by the two jobs.
  EXPECT_EQ(line.threads, 5u);
  // These two images clash as "photo" under the default template; here they become 1-photo-scene
  // and 2-photo-scene.
  ASSERT_TRUE(parse({"a/photo.jpg", "b/photo.png", "--output-dir=out", "--name",
                     "{index}-{stem}-scene"},
                    line, error))
      << error;

  // Only the last extension goes, and the index has no effect without its placeholder.
  EXPECT_EQ(outputName("{stem}", "dir/hall.v2.jpg", 4), "hall.v2");
  EXPECT_EQ(outputName("{index}-{stem}-scene", "b/photo.png", 2), "2-photo-scene");
  EXPECT_EQ(outputName("fixed", "x.jpg", 1), "fixed");
}

TEST(CommandLine, PictureNamesTellTheStageNotTheResults) {
  struct Case {
    const char* caption;
    const char* name;
  };
  // The first caption holds a second " : " and a line count, yet the name depends on neither. The
  // two "Edges map" rows part only behind "after " and so check the order of the stage table.
  const Case cases[] = {
      {"Image 1 : Main lines after the polar Hough transform, 42 lines, threshold : 0.20",
       "hall-1-main_lines.png"},
      {"Image 2 : Background texture", "hall-2-texture_background.png"},
      {"Image 1 : Edges map after a simple laplacian filter", "hall-1-laplacian_edges.png"},
      {"Image 1 : Edges map after hysteresis thresholding", "hall-1-thresholded_edges.png"},
      {"Image 1 : Y Gradients after a Frei-Chen filter", "hall-1-gradients_y.png"},
      {"Image 1 : Detected vanishing points F(0.1, 0.2, 3.0,4.0)", "hall-1-vanishing_points.png"},
      {"something else", "hall-1-picture.png"},
  };
  for (const Case& c : cases) {
    // Character 6 is the digit in "Image N". "something else" has a letter there and counts as
    // image 1, so a caption added to the table needs at least six characters.
    const int number = c.caption[6] == '2' ? 2 : 1;
    EXPECT_EQ(pictureFileName("hall", number, c.caption), c.name) << c.caption;
  }
}

}  // namespace
}  // namespace vorn::tools
