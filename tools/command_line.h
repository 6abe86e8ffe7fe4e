// The options of the command-line tool: images, the scene file of one run or an output folder
// for a batch, settings by name within the ranges of the option dialogs, box distances,
// intermediate pictures and the JSON report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/tip_scene.h"

namespace vorn::tools {

// The tool's name, as its messages, --help, --version and the JSON report give it.
constexpr const char* TOOL_NAME = "vorn-rador-process";

// The tool's exit codes.
constexpr int EXIT_SUCCESS_CODE = 0;
constexpr int EXIT_SYSTEM_FAILURE = 1;    // a file could not be written, memory ran out
constexpr int EXIT_BAD_COMMAND_LINE = 2;
constexpr int EXIT_UNUSABLE_PHOTOGRAPH = 3;  // some photograph could not be read or processed

// The name template of a batch's outputs when --name is not given.
constexpr const char* DEFAULT_NAME_TEMPLATE = "{stem}";

struct CommandLine {
  std::vector<std::string> images;
  std::string output;                        // -o: the scene file; empty: none written
  std::string outputDir;                     // --output-dir: a batch, one scene per image
  std::string nameTemplate = DEFAULT_NAME_TEMPLATE;  // --name: a batch's output names
  std::string gltf;                          // --gltf FILE of a single run
  bool batchGltf = false;                    // --gltf of a batch: <name>.glb beside each scene
  std::optional<std::array<float, 5>> distances;  // background, left, right, floor, ceiling
  std::optional<double> focal;               // --focal: pixels of the photograph, above 0
  std::string objectsFile;                   // --objects FILE.json of a single run
  std::vector<ObjectOutline> objects;        // its outlines, over the last image
  Settings settings;                         // the defaults with every --set applied
  std::uint32_t show = 0;                    // intermediate pictures to save
  std::string intermediateDir;               // where they go
  unsigned jobs = 0;                         // photographs of a batch processed at once
  unsigned threads = 0;                      // --threads: threads the stages of a photograph use
  bool json = false;
  bool help = false;
  bool version = false;

  bool batch() const { return !outputDir.empty(); }
};

// Parses the arguments after the program name and reads the --objects file. False with a
// message in `error` on anything unknown, malformed or out of range. `jobs` and `threads` start at the number of processors.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error);

// Sets one setting from its name and text, within the dialogs' ranges; false with a message.
bool applySetting(Settings& settings, const std::string& name, const std::string& value,
                  std::string& error);

// The usage text of --help: options, settings with their ranges and defaults, exit codes.
std::string usageText();

// The text of --version.
std::string versionText();

// The output name of an image in a batch: the template with {stem} (the file name without its
// folder and last extension) and {index} (its place on the command line, from 1) replaced.
std::string outputName(const std::string& nameTemplate, const std::string& image,
                       std::size_t index);

// The stage of an intermediate picture from its caption ("Image 1 : Main lines ..." ->
// "main_lines"); "picture" for a caption of no known stage.
std::string stageOfCaption(const std::string& caption);

// The file an intermediate picture is saved as: "<stem>-<image number>-<stage>.png", so that
// scripts can tell the name before the run (the captions carry detection results).
std::string pictureFileName(const std::string& stem, int imageNumber, const std::string& caption);

}  // namespace vorn::tools
