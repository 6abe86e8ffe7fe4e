// Image loading in a helper process: runs the decoder program on one file, bounds its time,
// reads and checks its answer, so that a decoder that crashes or hangs only fails the load.
#pragma once

#include <chrono>
#include <string>

#include "core/image.h"

namespace vorn {

// The decoder program's file name. It is installed in a private folder of the package
// (lib/vorn-rador/ beside the programs' bin/), where the programs find it from their own folder.
constexpr const char* DECODER_PROGRAM_NAME = "vorn-rador-decode";

// A decoder still running after this long is killed and the load fails.
constexpr std::chrono::milliseconds DEFAULT_DECODE_TIME_LIMIT{20000};

// Decodes the file in a fresh decoder process and replaces the image's content by the result.
// The file is opened here and only a regular file within the size limit is handed to the
// decoder, as its standard input. False with status 10 when the file cannot be opened, is not
// a regular file (a FIFO, a device, a folder) or no decoder can be started (the image is then
// not loaded at all: decoding in this process would bring back the risk the decoder process
// exists for; a missing decoder is an installation fault, and the status detail names the path
// looked at); status 15 for a bad file and for a decoder that crashes, is killed, runs out of
// time or sends anything but a sound answer. Every failure leaves a status detail naming the
// file and the reason. On failure the image is untouched; on success `camera` (when given)
// receives the photograph's focal length record.
[[nodiscard]] bool loadImageIsolated(const char* path, Image& image, PhotoCamera* camera = nullptr);

// Where the decoder program is looked for: the override when one is set; else, for an
// executable of this build tree, the one built with it; else the installed one, found from the
// running executable's folder (../lib/vorn-rador/ from bin/).
std::string expectedDecoderProgramPath();
// That path when an executable file is there; empty when not.
std::string decoderProgramPath();

// For tests: run another program as the decoder (empty: the search above again), and bound
// the decoding time otherwise.
void setDecoderProgramOverride(const std::string& path);
void setDecodeTimeLimit(std::chrono::milliseconds limit);

}  // namespace vorn
