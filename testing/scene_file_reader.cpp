// Reading scene files back in the tests, chunk by chunk, refusing anything out of order.
#include "testing/scene_file_reader.h"

#include <cstring>

#include "testing/temp_dir.h"

namespace vorn::testing {

namespace {

constexpr std::uint16_t IMAGE_SIZE = 0x0100, BOX_CORNERS = 0x0200, CAMERA_CORNERS = 0x0201,
                        POLYGONS = 0x0210, DISTANCES = 0x0220, TEXTURE = 0x0300, CAMERA = 0x0400,
                        ROTATION = 0x0410;

class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}

  bool take(void* out, std::size_t size) {
    if (bytes_.size() - position_ < size) return false;
    std::memcpy(out, bytes_.data() + position_, size);
    position_ += size;
    return true;
  }
  bool u16(std::uint16_t& value) {
    std::uint8_t b[2];
    if (!take(b, 2)) return false;
    value = std::uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool u32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!take(b, 4)) return false;
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
    return true;
  }
  bool f32(float& value) {
    std::uint32_t bits;
    if (!u32(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  bool atEnd() const { return position_ == bytes_.size(); }
  std::size_t position() const { return position_; }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

bool fail(std::string& error, const std::string& reason, const Cursor& cursor) {
  error = reason + " at byte " + std::to_string(cursor.position());
  return false;
}

bool readVertices(Cursor& in, float (&vertices)[8][3], std::string& error) {
  std::uint32_t count;
  if (!in.u32(count)) return fail(error, "truncated corner count", in);
  if (count != 8) return fail(error, "corner count " + std::to_string(count), in);
  for (auto& vertex : vertices)
    for (float& coordinate : vertex)
      if (!in.f32(coordinate)) return fail(error, "truncated corners", in);
  return true;
}

// The tag of the next chunk, which must be `expected`.
bool expectTag(Cursor& in, std::uint16_t expected, SceneFileContents& contents,
               std::string& error) {
  std::uint16_t tag;
  if (!in.u16(tag)) return fail(error, "truncated before chunk " + std::to_string(expected), in);
  contents.tags.push_back(tag);
  if (tag != expected) {
    return fail(error,
                "chunk " + std::to_string(tag) + " where " + std::to_string(expected) + " belongs",
                in);
  }
  return true;
}

}  // namespace

bool parseSceneFile(const std::string& bytes, SceneFileContents& contents, std::string& error) {
  contents = SceneFileContents();
  Cursor in(bytes);
  char magic[8];
  if (!in.take(magic, 8) || std::memcmp(magic, "VORNFILE", 8) != 0)
    return fail(error, "no VORNFILE magic", in);

  if (!expectTag(in, IMAGE_SIZE, contents, error)) return false;
  if (!in.u32(contents.width) || !in.u32(contents.height))
    return fail(error, "truncated image size", in);
  if (!expectTag(in, BOX_CORNERS, contents, error) ||
      !readVertices(in, contents.boxVertices, error))
    return false;
  if (!expectTag(in, CAMERA_CORNERS, contents, error) ||
      !readVertices(in, contents.sceneVertices, error))
    return false;

  if (!expectTag(in, POLYGONS, contents, error)) return false;
  std::uint32_t count;
  if (!in.u32(count)) return fail(error, "truncated polygon count", in);
  if (count != 5) return fail(error, "polygon count " + std::to_string(count), in);
  for (auto& polygon : contents.polygons)
    for (std::uint32_t& corner : polygon)
      if (!in.u32(corner)) return fail(error, "truncated polygons", in);

  if (!expectTag(in, DISTANCES, contents, error)) return false;
  for (float& distance : contents.distances)
    if (!in.f32(distance)) return fail(error, "truncated distances", in);

  // Texture chunks until the camera chunk.
  std::uint16_t tag;
  for (;;) {
    if (!in.u16(tag)) return fail(error, "truncated after the distances", in);
    contents.tags.push_back(tag);
    if (tag != TEXTURE) break;
    SceneFileTexture texture;
    std::uint32_t length;
    if (!in.u32(texture.index) || !in.u32(length)) return fail(error, "truncated texture", in);
    if (texture.index > 4) return fail(error, "texture index " + std::to_string(texture.index), in);
    if (!contents.textures.empty() && texture.index <= contents.textures.back().index)
      return fail(error, "texture index out of order", in);
    if (length == 0) return fail(error, "empty texture", in);
    texture.jpeg.resize(length);
    if (!in.take(texture.jpeg.data(), length)) return fail(error, "truncated JPEG", in);
    contents.textures.push_back(std::move(texture));
  }
  if (tag != CAMERA)
    return fail(error, "chunk " + std::to_string(tag) + " where the camera belongs", in);
  if (!in.f32(contents.focalLength) || !in.f32(contents.fieldOfView))
    return fail(error, "truncated camera", in);

  if (!expectTag(in, ROTATION, contents, error)) return false;
  for (float& value : contents.rotation)
    if (!in.f32(value)) return fail(error, "truncated rotation", in);
  if (!in.atEnd()) return fail(error, "bytes after the rotation", in);
  return true;
}

bool readSceneFile(const std::string& path, SceneFileContents& contents, std::string& error) {
  return parseSceneFile(readFileBytes(path), contents, error);
}

bool decodeJpegBytes(const std::vector<std::uint8_t>& jpeg, const std::string& scratchPath,
                     Image& image) {
  writeFileBytes(scratchPath, std::string(jpeg.begin(), jpeg.end()));
  return image.loadImage(scratchPath.c_str());
}

}  // namespace vorn::testing
