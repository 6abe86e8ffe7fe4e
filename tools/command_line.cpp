// Parsing of the command-line tool's arguments.
#include "tools/command_line.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace vorn::tools {

namespace {

// Reads a whole text as a number in the C locale; false when anything is left over.
bool parseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> value;
  return !in.fail() && in.peek() == std::char_traits<char>::eof() && std::isfinite(value);
}

struct SettingRule {
  const char* name;
  double low, high;  // inclusive range
  bool integer;
  std::function<void(Settings&, double)> store;
  std::function<bool(double)> extraCheck;  // may be empty
  const char* rangeText;
};

const std::vector<SettingRule>& settingRules() {
  static const std::vector<SettingRule> rules = {
      {"edgeFilter", 0, 2, true, [](Settings& s, double v) { s.edgeFilter = std::uint8_t(v); },
       {}, "0, 1 or 2"},
      {"thresholdMode", 0, 1, true,
       [](Settings& s, double v) { s.thresholdMode = std::uint8_t(v); }, {}, "0 or 1"},
      {"checkNeighbours", 0, 1, true,
       [](Settings& s, double v) { s.checkNeighbours = v != 0; }, {}, "0 or 1"},
      {"dericheAlpha", 0, 999999, false,
       [](Settings& s, double v) { s.dericheAlpha = float(v); }, {}, "a number >= 0"},
      {"lowLevel", 0, 360.624, false, [](Settings& s, double v) { s.lowLevel = float(v); },
       [](double v) { return v > 0; }, "above 0 and below highLevel"},
      {"highLevel", 0, 360.624, false, [](Settings& s, double v) { s.highLevel = float(v); },
       [](double v) { return v > 0; }, "above 0 and above lowLevel, at most 360.624"},
      {"angleResolution", 0, 9999, true,
       [](Settings& s, double v) { s.angleResolution = std::int32_t(v); }, {},
       "0 (the image width) to 9999"},
      {"polarHoughThreshold", 0.01, 0.99, false,
       [](Settings& s, double v) { s.polarHoughThreshold = float(v); }, {}, "0.01 to 0.99"},
      {"azimuthCells", 4, 9999, true,
       [](Settings& s, double v) { s.azimuthCells = std::int32_t(v); }, {}, "4 to 9999"},
      {"elevationCells", 4, 9999, true,
       [](Settings& s, double v) { s.elevationCells = std::int32_t(v); }, {}, "4 to 9999"},
      {"useLineContributions", 0, 1, true,
       [](Settings& s, double v) { s.useLineContributions = v != 0; }, {}, "0 or 1"},
      {"filterWindowSize", 3, 15, true,
       [](Settings& s, double v) { s.filterWindowSize = std::int32_t(v); },
       [](double v) { return std::fmod(v, 2.0) == 1.0; }, "odd, 3 to 15"},
      {"maxDistanceFromFiniteVp", 0.005, 0.995, false,
       [](Settings& s, double v) { s.maxDistanceFromFiniteVp = float(v); }, {},
       "0.005 to 0.995"},
      {"infiniteVpAngle", 1.45, 1.57, false,
       [](Settings& s, double v) { s.infiniteVpAngle = float(v); }, {}, "1.45 to 1.57"},
      {"maxAngleFromInfiniteVp", 1, 89, true,
       [](Settings& s, double v) { s.maxAngleFromInfiniteVp = std::int32_t(v); }, {},
       "1 to 89"},
      {"computingSpeed", 0, 2, true,
       [](Settings& s, double v) { s.computingSpeed = std::int32_t(v); }, {},
       "0 (Normal), 1 (Fast) or 2 (Very Fast)"},
      {"fieldOfView", 1, 179, false, [](Settings& s, double v) { s.fieldOfView = float(v); },
       {}, "1 to 179"},
      {"maxTextureSize", 64, 4096, true,
       [](Settings& s, double v) { s.maxTextureSize = std::int32_t(v); },
       [](double v) {
         const auto n = std::uint32_t(v);
         return (n & (n - 1)) == 0;
       },
       "a power of two from 64 to 4096"},
      {"refinedDetection", 0, 1, true,
       [](Settings& s, double v) { s.refinedDetection = v != 0; }, {}, "0 or 1"},
  };
  return rules;
}

struct ShowName {
  const char* name;
  std::uint32_t bit;
};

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

std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

bool parseShow(const std::string& text, std::uint32_t& bits, std::string& error) {
  for (const std::string& name : splitCommas(text)) {
    if (name == "all") {
      bits |= 0x7FF;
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
    distances[i] = float(value);
  }
  if (!(distances[0] > 0)) {
    error = "--distances: the background distance must be above 0";
    return false;
  }
  return true;
}

}  // namespace

bool applySetting(Settings& settings, const std::string& name, const std::string& value,
                  std::string& error) {
  for (const SettingRule& rule : settingRules()) {
    if (name != rule.name) continue;
    double number;
    const bool valid = parseNumber(value, number) && number >= rule.low && number <= rule.high &&
                       (!rule.integer || number == std::floor(number)) &&
                       (!rule.extraCheck || rule.extraCheck(number));
    if (!valid) {
      error = "--set " + name + "=" + value + ": the value must be " + rule.rangeText;
      return false;
    }
    rule.store(settings, number);
    return true;
  }
  error = "--set: unknown setting '" + name + "'";
  return false;
}

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error) {
  commandLine = CommandLine{};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto takeValue = [&](std::string& value) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      value = arguments[++i];
      return true;
    };
    std::string value;
    if (argument == "-h" || argument == "--help") {
      commandLine.help = true;
    } else if (argument == "--json") {
      commandLine.json = true;
    } else if (argument == "-o" || argument == "--output") {
      if (!takeValue(commandLine.output)) return false;
    } else if (argument == "--gltf") {
      if (!takeValue(commandLine.gltf)) return false;
    } else if (argument == "--set") {
      if (!takeValue(value)) return false;
      const std::size_t equals = value.find('=');
      if (equals == std::string::npos) {
        error = "--set takes NAME=VALUE";
        return false;
      }
      if (!applySetting(commandLine.settings, value.substr(0, equals), value.substr(equals + 1),
                        error)) {
        return false;
      }
    } else if (argument == "--show") {
      if (!takeValue(value) || !parseShow(value, commandLine.show, error)) return false;
    } else if (argument == "--intermediate") {
      if (!takeValue(commandLine.intermediateDir)) return false;
    } else if (argument == "--distances") {
      std::array<float, 5> distances{};
      if (!takeValue(value) || !parseDistances(value, distances, error)) return false;
      commandLine.distances = distances;
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = "unknown option " + argument;
      return false;
    } else {
      commandLine.images.push_back(argument);
    }
  }
  if (commandLine.help) return true;
  const Settings& s = commandLine.settings;
  if (!(s.lowLevel < s.highLevel)) {
    error = "lowLevel must be below highLevel";
    return false;
  }
  if (commandLine.images.empty()) {
    error = "no image given";
    return false;
  }
  if (commandLine.show != 0 && commandLine.intermediateDir.empty()) {
    error = "--show needs --intermediate DIR";
    return false;
  }
  return true;
}

std::string usageText() {
  std::string text =
      "Usage: vorn-rador-process [options] IMAGE... [-o SCENE.vorn] [--gltf SCENE.glb]\n"
      "\n"
      "Finds the vanishing points and the camera of each photograph, builds the box of five\n"
      "rectangles and its textures, and writes the scene file of the last image.\n"
      "\n"
      "Options:\n"
      "  -o, --output FILE        write the scene file (.vorn); without it no file is written\n"
      "  --gltf FILE              also write the scene as binary glTF (.glb)\n"
      "  --distances B,L,R,F,C    box distances: background, left wall, right wall, floor,\n"
      "                           ceiling (default 100,20,20,20,20)\n"
      "  --set NAME=VALUE         change a processing setting (see below)\n"
      "  --show NAME,...|all      save intermediate pictures as PNG files\n"
      "  --intermediate DIR       the folder for --show\n"
      "  --json                   print the result as JSON on standard output\n"
      "  -h, --help               this text\n"
      "\n"
      "Settings and their ranges:\n";
  for (const SettingRule& rule : settingRules()) {
    text += "  " + std::string(rule.name) + ": " + rule.rangeText + "\n";
  }
  text += "\nPictures for --show:";
  for (const ShowName& show : SHOW_NAMES) text += std::string(" ") + show.name;
  text += "\n";
  return text;
}

std::string fileNameFromCaption(const std::string& caption) {
  std::string name;
  for (const char c : caption) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += char(std::tolower(static_cast<unsigned char>(c)));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.size() > 120) name.resize(120);
  return (name.empty() ? "picture" : name) + ".png";
}

}  // namespace vorn::tools
