// The options of the command-line tool: images, output file, settings by name within the ranges
// of the option dialogs, box distances, intermediate pictures and the JSON report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace vorn::tools {

struct CommandLine {
  std::vector<std::string> images;
  std::string output;                        // -o: the scene file; empty: none written
  std::string gltf;                          // --gltf: the glTF binary file; empty: none
  std::optional<std::array<float, 5>> distances;  // background, left, right, floor, ceiling
  Settings settings;                         // the defaults with every --set applied
  std::uint32_t show = 0;                    // intermediate pictures to save
  std::string intermediateDir;               // where they go
  bool json = false;
  bool help = false;
};

// Parses the arguments after the program name. False with a message in `error` on anything
// unknown, malformed or out of range.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error);

// Sets one setting from its name and text, within the dialogs' ranges; false with a message.
bool applySetting(Settings& settings, const std::string& name, const std::string& value,
                  std::string& error);

// The usage text of --help.
std::string usageText();

// The file name an intermediate picture gets from its caption: "Image 1 : Main lines ..." ->
// "image-1-main-lines-....png" (letters and digits kept, everything else one dash).
std::string fileNameFromCaption(const std::string& caption);

}  // namespace vorn::tools
