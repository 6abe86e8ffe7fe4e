// Parsing of the command-line tool's arguments.
#include "tools/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "core/settings_table.h"
#include "tools/objects_file.h"

namespace vorn::tools {

namespace {

// Reads a whole text as a number in the C locale; false when anything is left over.
bool parseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  std::istringstream in(text);
  // A new stream takes the global locale, where the decimal mark may be a comma; the classic one
  // reads 11.5 the same everywhere.
  in.imbue(std::locale::classic());
  in >> value;
  // fail() has to be asked before peek(): reading the last digit can already reach the end of the
  // text, and peek() on such a stream sets the fail bit itself. In "12px" the number stops at 'p',
  // which peek() finds, so the text is refused; a trailing space is refused the same way.
  return !in.fail() && in.peek() == std::char_traits<char>::eof() && std::isfinite(value);
}

struct ShowName {
  const char* name;
  std::uint32_t bit;
};

// parseShow and usageText both walk this table, so a picture added here is accepted and listed
// together.
constexpr ShowName SHOW_NAMES[] = {
    {"original", SHOW_ORIGINAL},
    {"grayscale", SHOW_GRAYSCALE},
    {"laplacian_edges", SHOW_LAPLACIAN_EDGES},
    {"gradients", SHOW_GRADIENTS},
    {"thresholded_edges", SHOW_THRESHOLDED_EDGES},
    {"polar_hough", SHOW_POLAR_HOUGH},
    {"high_pass", SHOW_HIGH_PASS},
    {"main_lines", SHOW_MAIN_LINES},
    {"hemisphere", SHOW_HEMISPHERE},
    {"vanishing_points", SHOW_VANISHING_POINTS},
    {"textures", SHOW_TEXTURES},
};

// Keeps empty parts, so that a stray comma is noticed by the callers. getline yields nothing after
// a final comma, hence the part added by hand: "1,2," gives "1", "2" and "". An empty text gives
// no parts at all.
std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

// Adds the named pictures to the bits already set. An unknown name, an empty one included, ends
// the parsing with an error, even behind "all"; the bits of the names before it stay set.
bool parseShow(const std::string& text, std::uint32_t& bits, std::string& error) {
  for (const std::string& name : splitCommas(text)) {
    if (name == "all") {
      bits |= SHOW_ALL;
      continue;
    }
    bool known = false;
    for (const ShowName& show : SHOW_NAMES) {
      if (name == show.name) bits |= show.bit, known = true;
    }
    if (!known) {
      error = "unknown picture '" + name + "' for --show";
      return false;
    }
  }
  return true;
}

// Values are written one by one, so after a failure the array may hold the first few. parseWithCli
// therefore passes a local array and copies it on success.
bool parseDistances(const std::string& text, std::array<float, 5>& distances,
                    std::string& error) {
  const std::vector<std::string> parts = splitCommas(text);
  if (parts.size() != 5) {
    error = "--distances takes five numbers: background,left,right,floor,ceiling";
    return false;
  }
  for (std::size_t i = 0; i < 5; ++i) {
    double value;
    if (!parseNumber(parts[i], value)) {
      error = "--distances: '" + parts[i] + "' is not a number";
      return false;
    }
    // A distance of 0 or below puts a wall behind the camera or on the wrong side.
    if (!(value > 0) || !std::isfinite(float(value))) {
      // The second half of the test catches numbers such as 1e39, finite as a double but beyond
      // the largest float, about 3.4e38.
      error = "--distances: every distance must be above 0, not '" + parts[i] + "'";
      return false;
    }
    distances[i] = float(value);
  }
  return true;
}

}  // namespace

// Joins name and value again so that the one parser of setting assignments does the checking, then
// marks its message with the option it came from.
bool applySetting(Settings& settings, const std::string& name, const std::string& value,
                  std::string& error) {
  if (parseSettingAssignment(settings, name + "=" + value, error)) return true;
  error = "--set " + error;
  return false;
}

namespace {

bool parseWithCli(const std::vector<std::string>& arguments, CommandLine& commandLine,
                  std::string& error);

}  // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error) {
  commandLine = CommandLine{};
  // hardware_concurrency() may return 0 when the number is unknown; at least one job and one
  // thread are kept.
  commandLine.jobs = std::max(1u, std::thread::hardware_concurrency());
  commandLine.threads = commandLine.jobs;
  try {
    // CLI11 reports mistakes by throwing. Its help request is an exception too, but parseWithCli
    // catches that one itself.
    return parseWithCli(arguments, commandLine, error);
  } catch (const CLI::Error& failure) {
    error = failure.what();
    return false;
  }
}

namespace {

// The parser of the tool's options. `batch`: --gltf is a switch (each scene gets its .glb
// beside it) rather than taking a file name.
void describeOptions(CLI::App& app, CommandLine& c, bool batch, std::vector<std::string>& sets,
                     std::string& show, std::string& distances, std::string& focal) {
  // The parser keeps references to c, sets, show, distances and focal and writes through them
  // while parsing, so they must outlive the App. The last four are just collected as text;
  // parseWithCli converts and checks them afterwards.
  app.set_help_flag("-h,--help", "print this text and exit");
  app.add_option("-o,--output", c.output, "write the scene file (.vorn) of the last image")
      ->option_text("FILE");
  app.add_option("--output-dir", c.outputDir,
                 "a batch: one scene file per image in DIR, named after the image")
      ->option_text("DIR");
  app.add_option("--name", c.nameTemplate,
                 "a batch's output names: {stem} is the image's name without extension, "
                 "{index} its place on the command line (default {stem})")
      ->option_text("TEMPLATE");
  if (batch) {
    app.add_flag("--gltf", c.batchGltf, "also write each scene as binary glTF (.glb)");
  } else {
    app.add_option("--gltf", c.gltf,
                   "also write the scene as binary glTF (.glb); in a batch a switch")
        ->option_text("FILE");
  }
  app.add_option("--distances", distances,
                 "box distances, all above 0: background, left wall, right wall, floor, "
                 "ceiling (default 100,20,20,20,20)")
      ->option_text("B,L,R,F,C");
  app.add_option("--focal", focal,
                 "the focal length in pixels of the photograph, above 0: the calibration keeps "
                 "it instead of measuring it (needs refinedDetection=1)")
      ->option_text("PIXELS");
  app.add_option("--objects", c.objectsFile,
                 "foreground objects standing in the scene of the last image, drawn as "
                 "polygons over it (see below); the glTF carries them, the scene file does "
                 "not; not with --output-dir")
      ->option_text("FILE.json");
  // An option bound to a vector would otherwise go on taking the arguments after it. One value per
  // --set keeps a following image an image, and TakeAll gathers the values of repeated --set
  // options.
  app.add_option("--set", sets, "change a processing setting (see below); repeatable")
      ->option_text("NAME=VALUE")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--show", show, "save intermediate pictures as PNG files (see below)")
      ->option_text("NAME,...|all");
  app.add_option("--intermediate", c.intermediateDir, "the folder for --show")
      ->option_text("DIR");
  app.add_option("-j,--jobs", c.jobs,
                 "photographs of a batch processed at once (default: the number of processors)")
      ->option_text("N")
      ->check(CLI::Range(1u, 4096u));
  app.add_option("--threads", c.threads,
                 "threads the stages of each photograph run on; the results are the same on "
                 "any number (default: the number of processors, shared by a batch's jobs)")
      ->option_text("N")
      ->check(CLI::Range(1u, 4096u));
  app.add_flag("--json", c.json,
               "print the result as JSON on standard output, one object a line per image");
  app.add_flag("--version", c.version, "print the version and exit");
  app.add_option("images", c.images, "the photographs")->option_text("IMAGE...");
}

// True when the arguments ask for a batch; the parser then takes --gltf as a switch.
bool asksForBatch(const std::vector<std::string>& arguments) {
  // The meaning of --gltf has to be settled before CLI11 sees the arguments, so they are scanned
  // by hand first. After "--" everything is an image name, even one spelt --output-dir.
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--output-dir" || argument.rfind("--output-dir=", 0) == 0) return true;
  }
  return false;
}

// Holds the checks that need the whole line: options that require or exclude each other, and
// settings that depend on one another. It must run after every --set is applied, so that highLevel
// is judged against the final lowLevel and the order of the --set options does not matter.
bool checkCommandLine(CommandLine& c, std::string& error) {
  if (!settingsAreOrdered(c.settings, error)) return false;
  if (c.images.empty()) {
    error = "no image given";
    return false;
  }
  if (c.focal && !c.settings.refinedDetection) {
    error = "--focal needs the refined detection (refinedDetection=1)";
    return false;
  }
  if (c.show != 0 && c.intermediateDir.empty()) {
    error = "--show needs --intermediate DIR";
    return false;
  }
  if (c.show == 0 && !c.intermediateDir.empty()) {
    error = "--intermediate needs --show NAME,... to say which pictures to save";
    return false;
  }
  if (c.batch()) {
    if (!c.objectsFile.empty()) {
      error = "--objects: the outlines are drawn over one photograph; a batch (--output-dir) "
              "makes a scene of each image and cannot take them";
      return false;
    }
    if (!c.output.empty()) {
      error = "-o writes the scene of one run; a batch (--output-dir) names its scenes itself";
      return false;
    }
    if (c.nameTemplate.empty() || c.nameTemplate.find('/') != std::string::npos) {
      error = "--name: the template must be a file name without a folder";
      return false;
    }
    // Two images must not write the same files.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.images.size(); ++i) {
      names.push_back(outputName(c.nameTemplate, c.images[i], i + 1));
    }
    // Sorting puts equal names side by side, where adjacent_find meets them. Under {stem},
    // a/photo.jpg and b/photo.png both become "photo" and are refused; under {index}-{stem} they
    // become 1-photo and 2-photo and pass.
    std::sort(names.begin(), names.end());
    const auto twin = std::adjacent_find(names.begin(), names.end());
    if (twin != names.end()) {
      error = "two images would write the same output '" + *twin +
              "'; give --name a template with {index}";
      return false;
    }
  } else if (c.nameTemplate != DEFAULT_NAME_TEMPLATE) {
    // The texts are compared, so a single run given --name {stem} looks like one without --name
    // and does not get here.
    error = "--name names the scenes of a batch: it needs --output-dir";
    return false;
  }
  return true;
}

// Works in a fixed order: declare the options, parse, leave early for help or version, share out
// the threads, convert the collected texts, check the combination, and last read the objects file.
// The early returns come before the checks, so --version alone is accepted though it names no
// image.
bool parseWithCli(const std::vector<std::string>& arguments, CommandLine& c,
                  std::string& error) {
  CLI::App app{"", TOOL_NAME};
  std::vector<std::string> sets;
  std::string show, distances, focal;
  describeOptions(app, c, asksForBatch(arguments), sets, show, distances, focal);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    c.help = true;
    return true;
  }
  if (c.version) return true;
  // The photographs of a batch processed at once share the processors unless told otherwise.
  if (c.batch() && app.count("--threads") == 0 && !c.images.empty()) {
    // Jobs beyond the number of images would have nothing to do, so they are not counted: with 16
    // processors, default jobs and 3 images, each photograph gets 16 / 3 = 5 threads. c.jobs
    // itself keeps its value.
    const unsigned jobs = unsigned(std::min<std::size_t>(c.jobs, c.images.size()));
    c.threads = std::max(1u, c.threads / std::max(1u, jobs));
  }
  for (const std::string& assignment : sets) {
    // The first '=' divides name from value; later ones belong to the value.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      error = "--set takes NAME=VALUE";
      return false;
    }
    if (!applySetting(c.settings, assignment.substr(0, equals), assignment.substr(equals + 1),
                      error)) {
      return false;
    }
  }
  if (!show.empty() && !parseShow(show, c.show, error)) return false;
  if (!distances.empty()) {
    std::array<float, 5> values{};
    if (!parseDistances(distances, values, error)) return false;
    c.distances = values;
  }
  // Asks whether the option was given, not whether its text is empty, so that an empty value
  // reaches parseNumber and is refused instead of ignored.
  if (app.count("--focal") > 0) {
    double value;
    if (!parseNumber(focal, value) || !(value > 0) || !std::isfinite(value)) {
      error = "--focal: the focal length must be a number of pixels above 0, not '" + focal + "'";
      return false;
    }
    c.focal = value;
  }
  if (!checkCommandLine(c, error)) return false;
  // The file is read last: a batch with --objects has been refused by now without opening it. No
  // --objects counts as success.
  return c.objectsFile.empty() || readObjectsFile(c.objectsFile, c.objects, error);
}

// One option of the help: its names, then its description wrapped beside them.
std::string wrapped(const std::string& names, const std::string& description) {
  constexpr std::size_t INDENT = 26, WIDTH = 96;
  std::string text = "  " + names;
  std::size_t column = text.size();
  // Names of up to 22 characters share the first line: with the two leading spaces they end at
  // column 24, two short of 26. Longer ones get a line of their own, which also keeps the unsigned
  // INDENT - column from wrapping around.
  if (column + 2 > INDENT) {
    text += "\n";
    column = 0;
  }
  text += std::string(INDENT - column, ' ');
  column = INDENT;
  std::istringstream words(description);
  bool first = true;
  for (std::string word; words >> word; first = false) {
    // The 1 is the space before the word, so a line may fill column 96 exactly. A word wider than
    // the 70 columns left is not cut and runs past the edge.
    if (!first && column + 1 + word.size() > WIDTH) {
      text += "\n" + std::string(INDENT, ' ');
      column = INDENT;
    } else if (!first) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text + "\n";
}

}  // namespace

std::string usageText() {
  CommandLine c;
  std::vector<std::string> sets;
  std::string show, distances, focal;
  CLI::App single{"", TOOL_NAME};
  // The help is listed from the same describeOptions that sets up the parsing, so the two stay in
  // step; c and the strings are there for the parser to bind to and are not filled. The single-run
  // form is used, where --gltf shows its FILE.
  describeOptions(single, c, false, sets, show, distances, focal);
  std::string text =
      "Usage: vorn-rador-process [options] IMAGE... [-o SCENE.vorn] [--gltf SCENE.glb]\n"
      "       vorn-rador-process [options] --output-dir DIR [--gltf] IMAGE...\n"
      "\n"
      "Finds the vanishing points and the camera of each photograph, builds the box of five\n"
      "rectangles and its textures. A single run writes the scene of the last image (-o);\n"
      "a batch (--output-dir) writes one scene per image and carries on past an image it\n"
      "cannot use. Options may be given as --option=value; -- ends the options.\n"
      "\n"
      "Options:\n";
  for (const CLI::Option* option : single.get_options()) {
    if (option->get_positional()) continue;
    std::string names = option->get_name(false, true);
    const std::string value = option->get_option_text();
    if (!value.empty()) names += " " + value;
    text += wrapped(names, option->get_description());
  }
  text += "\nSettings for --set, with their ranges and defaults:\n";
  text += settingsHelpText();
  text += "\nPictures for --show (saved as <image name>-<image number>-<picture>.png):\n ";
  // "all" is no entry of the table but a case of its own in parseShow, so it is added by hand.
  for (const ShowName& name : SHOW_NAMES) text += std::string(" ") + name.name;
  text += " all\n";
  text +=
      "\nThe --objects file: a polygon of at least three points per object, in pixels of the\n"
      "photograph as loaded (its orientation applied; x to the right, y down from its top-left\n"
      "corner), the lowest point where the object touches the floor:\n  ";
  text += OBJECTS_FILE_LAYOUT;
  text += "\n";
  text +=
      "\nExit codes:\n"
      "  0  every image gave its scene\n"
      "  1  a system failure: a file could not be written, or memory ran out\n"
      "  2  a bad command line\n"
      "  3  some image could not be read or processed (the others were)\n";
  return text;
}

std::string versionText() { return std::string(TOOL_NAME) + " " + VORN_VERSION + "\n"; }

std::string outputName(const std::string& nameTemplate, const std::string& image,
                       std::size_t index) {
  const std::string stem = std::filesystem::path(image).stem().string();
  std::string name;
  // One pass from left to right: text put in for a placeholder is not looked at again, so an image
  // called {index}.jpg keeps that stem as it is. compare() stops at the end of the template, so a
  // cut-off "{ste" is copied letter by letter.
  for (std::size_t i = 0; i < nameTemplate.size();) {
    if (nameTemplate.compare(i, 6, "{stem}") == 0) {
      name += stem, i += 6;
    } else if (nameTemplate.compare(i, 7, "{index}") == 0) {
      name += std::to_string(index), i += 7;
    } else {
      name += nameTemplate[i++];
    }
  }
  return name;
}

namespace {

// The stage of each caption, by the words after "Image N : ". Gradients and textures come in
// several pictures of one stage, told apart by their own words.
struct CaptionStage {
  const char* words;
  const char* stage;
};

// The first entry that begins the caption's words wins, so the order matters: "Edges map after a "
// must stand before the shorter "Edges map after ". Otherwise "Edges map after a simple laplacian
// filter" would be saved as thresholded_edges.
constexpr CaptionStage CAPTION_STAGES[] = {
    {"Original", "original"},
    {"Grayscale version", "grayscale"},
    {"Edges map after a ", "laplacian_edges"},
    {"X Gradients", "gradients_x"},
    {"Y Gradients", "gradients_y"},
    {"Edges map after ", "thresholded_edges"},
    {"Polar Hough transform", "polar_hough"},
    {"High-pass filter", "high_pass"},
    {"Main lines", "main_lines"},
    {"Hough transform on the gaussian hemisphere", "hemisphere"},
    {"Detected vanishing points", "vanishing_points"},
    {"Background texture", "texture_background"},
    {"Left wall texture", "texture_left_wall"},
    {"Right wall texture", "texture_right_wall"},
    {"Floor texture", "texture_floor"},
    {"Ceiling texture", "texture_ceiling"},
};

constexpr const char* CAPTION_SEPARATOR = " : ";

}  // namespace

std::string stageOfCaption(const std::string& caption) {
  // The first separator counts; a caption may hold another one further on, as in "Image 1 : Main
  // lines ..., threshold : 0.20".
  const std::size_t separator = caption.find(CAPTION_SEPARATOR);
  if (separator == std::string::npos) return "picture";
  const std::string words = caption.substr(separator + std::strlen(CAPTION_SEPARATOR));
  for (const CaptionStage& entry : CAPTION_STAGES) {
    if (words.rfind(entry.words, 0) == 0) return entry.stage;
  }
  return "picture";
}

// Two pictures of one image and one stage would share a name, which is why gradients and textures
// have several entries in CAPTION_STAGES.
std::string pictureFileName(const std::string& stem, int imageNumber,
                            const std::string& caption) {
  return stem + "-" + std::to_string(imageNumber) + "-" + stageOfCaption(caption) + ".png";
}

}  // namespace vorn::tools
