// Parsing of the command-line tool's arguments.
#include "tools/command_line.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/settings_table.h"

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
  if (parseSettingAssignment(settings, name + "=" + value, error)) return true;
  error = "--set " + error;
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
  if (!settingsAreOrdered(commandLine.settings, error)) return false;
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
      "Settings, their ranges and defaults:\n";
  text += settingsHelpText();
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
