// Writing the scene file chunk by chunk, the textures encoded as JPEG in memory side by side
// beforehand, through a temporary file that replaces the target only when the whole file is
// written.
#include "scene/scene_file.h"

#include <cstring>
#include <limits>
#include <vector>

#include "core/atomic_file.h"
#include "core/image.h"
#include "core/status.h"
#include "scene/textures.h"

namespace vorn {

namespace {

enum class ChunkResult { DONE, IO_ERROR, INVALID };

// Little-endian values appended to a small buffer, written to the file in one piece.
class Bytes {
 public:
  Bytes& u16(std::uint16_t value) {
    bytes_.push_back(std::uint8_t(value));
    bytes_.push_back(std::uint8_t(value >> 8));
    return *this;
  }
  Bytes& u32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(std::uint8_t(value >> shift));
    return *this;
  }
  Bytes& f32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
  }
  Bytes& vertices(const float (&corners)[8][3]) {
    u32(8);
    for (const auto& corner : corners)
      for (float coordinate : corner) f32(coordinate);
    return *this;
  }
  bool writeTo(AtomicFileWriter& file) const { return file.write(bytes_.data(), bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// One chunk: its tag, then the content check, then the body, as the format's writer does it.
template <typename Body>
ChunkResult writeChunk(AtomicFileWriter& file, std::uint16_t tag, bool valid, Body&& body) {
  if (!Bytes().u16(tag).writeTo(file)) return ChunkResult::IO_ERROR;
  if (!valid) return ChunkResult::INVALID;
  return body() ? ChunkResult::DONE : ChunkResult::IO_ERROR;
}

ChunkResult writeTexture(AtomicFileWriter& file, std::uint32_t index,
                         const JpegTextures& textures) {
  return writeChunk(file, CHUNK_TEXTURE, index < POLYGON_COUNT, [&] {
    const std::vector<std::uint8_t>& jpeg = textures.jpeg[index];
    if (!textures.encoded[index] || jpeg.size() > std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
    return Bytes().u32(index).u32(std::uint32_t(jpeg.size())).writeTo(file) &&
           file.write(jpeg.data(), jpeg.size());
  });
}

ChunkResult writeChunks(AtomicFileWriter& file, const TipScene& scene,
                        const JpegTextures& textures) {
  if (!file.write(SCENE_FILE_MAGIC, sizeof SCENE_FILE_MAGIC)) return ChunkResult::IO_ERROR;

  // Compared as unsigned, as the file stores them.
  const std::uint32_t width = std::uint32_t(scene.imageWidth);
  const std::uint32_t height = std::uint32_t(scene.imageHeight);
  const bool sizeValid = width >= MIN_SCENE_IMAGE_SIDE && height >= MIN_SCENE_IMAGE_SIDE;
  ChunkResult result = writeChunk(file, CHUNK_IMAGE_SIZE, sizeValid,
                                  [&] { return Bytes().u32(width).u32(height).writeTo(file); });
  if (result != ChunkResult::DONE) return result;

  result = writeChunk(file, CHUNK_BOX_CORNERS, true,
                      [&] { return Bytes().vertices(scene.boxVertices).writeTo(file); });
  if (result != ChunkResult::DONE) return result;
  result = writeChunk(file, CHUNK_CAMERA_CORNERS, true,
                      [&] { return Bytes().vertices(scene.sceneVertices).writeTo(file); });
  if (result != ChunkResult::DONE) return result;

  result = writeChunk(file, CHUNK_POLYGONS, true, [&] {
    Bytes body;
    body.u32(5);
    for (const auto& polygon : scene.polygons)
      for (std::int32_t corner : polygon) body.u32(std::uint32_t(corner));
    return body.writeTo(file);
  });
  if (result != ChunkResult::DONE) return result;

  // Written so that a NaN is invalid too.
  result = writeChunk(file, CHUNK_DISTANCES, scene.backgroundDistance > 0.0f, [&] {
    return Bytes()
        .f32(scene.backgroundDistance)
        .f32(scene.leftWallDistance)
        .f32(scene.rightWallDistance)
        .f32(scene.floorDistance)
        .f32(scene.ceilingDistance)
        .writeTo(file);
  });
  if (result != ChunkResult::DONE) return result;

  for (std::uint32_t index = 0; index < POLYGON_COUNT; ++index) {
    if (!scene.textures[index]) continue;  // a missing texture has no chunk
    result = writeTexture(file, index, textures);
    if (result != ChunkResult::DONE) return result;
  }

  const bool cameraValid = scene.focalLength > 0.0f && scene.detectedFov > 0.0f &&
                           scene.detectedFov < MAX_SCENE_FIELD_OF_VIEW;
  result = writeChunk(file, CHUNK_CAMERA, cameraValid, [&] {
    return Bytes().f32(scene.focalLength).f32(scene.detectedFov).writeTo(file);
  });
  if (result != ChunkResult::DONE) return result;

  return writeChunk(file, CHUNK_ROTATION, true, [&] {
    Bytes body;
    for (float value : scene.rotation) body.f32(value);
    return body.writeTo(file);
  });
}

}  // namespace

bool writeSceneFile(const std::string& fileName, const TipScene& scene) {
  AtomicFileWriter file;
  if (!file.open(fileName)) {
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  // On every failure the writer removes its temporary file and the target stays untouched.
  const ChunkResult result = writeChunks(file, scene, encodeTexturesAsJpeg(scene.textures));
  if (result == ChunkResult::INVALID) {
    file.abandon();
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  if (result == ChunkResult::IO_ERROR || !file.commit()) {
    file.abandon();
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  return true;
}

}  // namespace vorn
