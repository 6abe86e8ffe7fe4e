// The command-line tool's runs: one scene of all images, or a batch of one scene per image.
#include "tools/process_run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <ostream>

#include "core/context.h"
#include "core/descriptor_io.h"
#include "core/focal_prior.h"
#include "core/image_list.h"
#include "core/memory_budget.h"
#include "pipeline/process_scene.h"
#include "scene/box.h"
#include "scene/gltf_export.h"
#include "scene/scene_objects.h"
#include "scene/scene_file.h"
#include "tools/json_report.h"
#include "tools/objects_file.h"

namespace vorn::tools {

namespace {

namespace fs = std::filesystem;

// How one scene's run ended.
enum class Outcome : char { DONE = '0', UNUSABLE = '3', SYSTEM_FAILURE = '1' };

// A scene's run: its outcome, its JSON line (empty when it failed) and what it has to say on
// standard error.
struct SceneResult {
  Outcome outcome = Outcome::DONE;
  std::string json;
  std::string messages;
};

// A failure to write is the system's; anything else means the photograph could not be used.
Outcome outcomeOf(StatusCode status) {
  return status == STATUS_WRITE_ERROR ? Outcome::SYSTEM_FAILURE : Outcome::UNUSABLE;
}

// Takes the pending status: what it means for the run and its error line, naming the subject
// (a file) unless the status detail already does, then the detail (the stage and the reason).
SceneResult failure(const std::string& subject) {
  const std::string detail = statusDetail();
  const StatusCode status = takeStatus();
  std::string line = std::string("VORN rador error: ") + statusMessage(status);
  if (!subject.empty() && detail.find(subject) == std::string::npos) line += " (" + subject + ")";
  if (!detail.empty()) line += ": " + detail;
  return {outcomeOf(status), "", line + "\n"};
}

SceneResult failure(StatusCode status, const std::string& subject) {
  setStatus(status);
  return failure(subject);
}

void drawProgress(std::ostream& err, float percent) {
  const int width = 40;
  const float clamped = std::clamp(percent, 0.0f, 100.0f);
  const int filled = int(clamped / 100.0f * width);
  err << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
      << std::setw(3) << int(clamped) << "%" << std::flush;
}

// What one scene is made of and where it goes.
struct SceneJob {
  std::vector<std::string> images;      // processed in order; the scene is the last one's
  std::vector<std::string> pictureStems;  // per image: the start of its pictures' names
  std::string scenePath, gltfPath;      // empty: not written
};

// Leaves the library as it found it whatever way the run ends.
struct LibraryRestore {
  const std::uint32_t intermediate = intermediateResults();
  ~LibraryRestore() {
    setShowImageCallback(nullptr);
    setProgressCallback(nullptr);
    setEditPolygonsCallback(nullptr);
    setIntermediateResults(intermediate);
    imageList().clear();
    clearFocalOverride();
  }
};

SceneResult runScene(const CommandLine& c, const SceneJob& job, std::ostream* progress) {
  takeStatus();
  LibraryRestore restore;
  std::string tooLarge;
  if (!imagesFitInMemory(job.images, availableMemory(), tooLarge)) {
    return {Outcome::SYSTEM_FAILURE, "", "VORN rador error: " + tooLarge + "\n"};
  }
  for (const std::string& path : job.images) {
    if (!imageList().add(path.c_str())) return failure(path);
  }
  // The objects stand in the scene of the last image, drawn over it as loaded.
  const Image& last = *imageList().entry(imageList().count() - 1);
  std::string outside;
  if (!outlinesInsidePhotograph(c.objects, last.width, last.height, outside)) {
    setStatus(STATUS_INVALID_ARGUMENT);
    setStatusDetail("--objects " + c.objectsFile + ": " + outside);
    return failure(job.images.back());
  }
  setSettings(c.settings);
  setIntermediateResults(c.show);
  // The parser took only a positive finite number, which the override takes.
  if (c.focal && !setFocalOverride(*c.focal)) return failure(STATUS_INVALID_ARGUMENT, "--focal");

  std::string pictureError;
  if (c.show != 0) {
    std::error_code ignored;
    fs::create_directories(c.intermediateDir, ignored);
    setShowImageCallback([&](const Image& image, const char* caption) {
      // The caption starts "Image N : ", N counting the images of this scene from 1.
      int number = 1;
      std::sscanf(caption, "Image %d", &number);
      const std::size_t index = std::clamp<std::size_t>(std::size_t(number), 1,
                                                        job.pictureStems.size()) - 1;
      const std::string path =
          (fs::path(c.intermediateDir) / pictureFileName(job.pictureStems[index], number, caption))
              .string();
      if (!image.saveImage(path.c_str()) && pictureError.empty()) {
        pictureError = path;
        takeStatus();
      }
      return true;
    });
  }
  if (progress != nullptr) {
    setProgressCallback([progress](float percent) { drawProgress(*progress, percent); });
  }
  // Does what the polygons editor's OK does: the box is built into the scene.
  setEditPolygonsCallback([&](TipScene& scene, Image&, int, int) {
    if (c.distances) {
      const auto& d = *c.distances;
      scene.backgroundDistance = d[0];
      scene.leftWallDistance = d[1];
      scene.rightWallDistance = d[2];
      scene.floorDistance = d[3];
      scene.ceilingDistance = d[4];
    }
    buildBox(scene);
    return true;
  });

  TipScene scene;
  // The detection keeps the outlines; the texture run cuts them out and takes them out of the
  // walls.
  scene.objects = c.objects;
  DetectionReport report;
  const bool processed =
      processScene(scene, PROCESS_DETECT | PROCESS_EDIT_POLYGONS | PROCESS_TEXTURES, &report);
  if (progress != nullptr) *progress << "\n";
  if (!processed) return failure(job.images.back());
  if (!pictureError.empty()) return failure(STATUS_WRITE_ERROR, pictureError);
  if (!job.scenePath.empty() && !writeSceneFile(job.scenePath, scene)) {
    return failure(job.scenePath);
  }
  if (!job.gltfPath.empty() && !writeGltf(job.gltfPath.c_str(), scene)) {
    return failure(job.gltfPath);
  }
  SceneResult result;
  const std::vector<std::string> warnings = sceneWarnings(scene, report);
  for (const std::string& warning : warnings) {
    result.messages +=
        std::string(TOOL_NAME) + ": warning: " + warning + " (" + job.images.back() + ")\n";
  }
  if (c.json) {
    // Placed as the texture run placed them, which succeeded.
    std::vector<ForegroundObject> objects;
    if (!placeSceneObjects(scene, objects)) return failure(job.images.back());
    result.json =
        sceneReport({job.images.back(), scene, report, c.settings, warnings, objects}).dump() +
        "\n";
  }
  return result;
}

int exitCodeOf(const std::vector<Outcome>& outcomes) {
  if (std::find(outcomes.begin(), outcomes.end(), Outcome::SYSTEM_FAILURE) != outcomes.end()) {
    return EXIT_SYSTEM_FAILURE;
  }
  if (std::find(outcomes.begin(), outcomes.end(), Outcome::UNUSABLE) != outcomes.end()) {
    return EXIT_UNUSABLE_PHOTOGRAPH;
  }
  return EXIT_SUCCESS_CODE;
}

void emit(const SceneResult& result, std::ostream& out, std::ostream& err) {
  err << result.messages << std::flush;
  out << result.json << std::flush;
}

int runSingle(const CommandLine& c, std::ostream& out, std::ostream& err, bool progressBar) {
  SceneJob job;
  job.images = c.images;
  for (const std::string& image : c.images) job.pictureStems.push_back(fs::path(image).stem().string());
  job.scenePath = c.output;
  job.gltfPath = c.gltf;
  const SceneResult result = runScene(c, job, progressBar ? &err : nullptr);
  emit(result, out, err);
  return exitCodeOf({result.outcome});
}

SceneJob batchJob(const CommandLine& c, std::size_t index) {
  const std::string name = outputName(c.nameTemplate, c.images[index], index + 1);
  const fs::path folder(c.outputDir);
  SceneJob job;
  job.images = {c.images[index]};
  job.pictureStems = {name};
  job.scenePath = (folder / (name + ".vorn")).string();
  if (c.batchGltf) job.gltfPath = (folder / (name + ".glb")).string();
  return job;
}

// A worker process's answer: the outcome's character, the JSON line (or a bare newline), and
// the messages for standard error.
std::string encode(const SceneResult& result) {
  return std::string(1, char(result.outcome)) + (result.json.empty() ? "\n" : result.json) +
         result.messages;
}

SceneResult decode(const std::string& answer, const std::string& image) {
  const std::size_t newline = answer.find('\n');
  const char outcome = answer.empty() ? '\0' : answer[0];
  if (newline == std::string::npos ||
      (outcome != char(Outcome::DONE) && outcome != char(Outcome::UNUSABLE) &&
       outcome != char(Outcome::SYSTEM_FAILURE))) {
    return {Outcome::SYSTEM_FAILURE, "",
            "VORN rador error: the worker processing " + image + " ended without an answer\n"};
  }
  SceneResult result;
  result.outcome = Outcome(outcome);
  result.json = answer.substr(1, newline);
  if (result.json == "\n") result.json.clear();
  result.messages = answer.substr(newline + 1);
  return result;
}

// A worker process running one image of the batch.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::size_t index = 0;
  std::string answer;
};

bool startWorker(const CommandLine& c, std::size_t index, Worker& worker) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  std::cout.flush();
  std::cerr.flush();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
    const SceneResult result = runScene(c, batchJob(c, index), nullptr);
    const std::string answer = encode(result);
    // _exit: the worker leaves without the exit handlers and destructors of the parent's
    // copy of the process.
    ::_exit(writeAll(pipeFds[1], answer.data(), answer.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  worker = Worker{pid, pipeFds[0], index, ""};
  return true;
}

// Reads from the workers until one has finished; returns its index in `workers`.
std::size_t awaitWorker(std::vector<Worker>& workers) {
  for (;;) {
    std::vector<pollfd> fds;
    for (const Worker& worker : workers) fds.push_back({worker.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return 0;
    for (std::size_t i = 0; i < workers.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(workers[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        workers[i].answer.append(buffer, std::size_t(n));
      } else if (n == 0 || errno != EINTR) {
        return i;
      }
    }
  }
}

int runBatch(const CommandLine& c, std::ostream& out, std::ostream& err) {
  std::error_code failed;
  fs::create_directories(c.outputDir, failed);
  if (failed || !fs::is_directory(c.outputDir)) {
    err << failure(STATUS_WRITE_ERROR, c.outputDir).messages;
    return EXIT_SYSTEM_FAILURE;
  }
  const std::size_t count = c.images.size();
  std::vector<std::optional<SceneResult>> results(count);
  std::vector<Outcome> outcomes;
  std::size_t emitted = 0;
  // Results go out in the order of the command line, whatever order the workers end in.
  auto emitReady = [&] {
    while (emitted < count && results[emitted]) {
      emit(*results[emitted], out, err);
      outcomes.push_back(results[emitted]->outcome);
      results[emitted].reset();
      ++emitted;
    }
  };

  const std::size_t jobs = std::min<std::size_t>(c.jobs, count);
  if (jobs <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      results[i] = runScene(c, batchJob(c, i), nullptr);
      emitReady();
    }
    return exitCodeOf(outcomes);
  }

  std::vector<Worker> workers;
  std::size_t next = 0;
  while (emitted < count) {
    while (workers.size() < jobs && next < count) {
      Worker worker;
      if (startWorker(c, next, worker)) {
        workers.push_back(std::move(worker));
      } else {
        // No process to spare: this image is done here.
        results[next] = runScene(c, batchJob(c, next), nullptr);
      }
      ++next;
    }
    if (!workers.empty()) {
      const std::size_t done = awaitWorker(workers);
      Worker worker = std::move(workers[done]);
      workers.erase(workers.begin() + std::ptrdiff_t(done));
      ::close(worker.fd);
      int status = 0;
      while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
      }
      results[worker.index] = decode(worker.answer, c.images[worker.index]);
    }
    emitReady();
  }
  return exitCodeOf(outcomes);
}

}  // namespace

int runProcess(const CommandLine& commandLine, std::ostream& out, std::ostream& err,
               bool progressBar) {
  return commandLine.batch() ? runBatch(commandLine, out, err)
                             : runSingle(commandLine, out, err, progressBar);
}

}  // namespace vorn::tools
