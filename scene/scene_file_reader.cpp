// The scene file read chunk by chunk behind a bounds-checked cursor, its values checked, and its
// JPEG textures decoded through a temporary file by the isolated image decoder.
#include "scene/scene_file_reader.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/image_limits.h"
#include "core/status.h"
#include "scene/scene_file.h"

namespace vorn {

namespace {

constexpr std::uint32_t CORNER_COUNT = 8;
// These three bytes allow a check that needs no decoding: the start-of-image marker FF D8 and the
// FF that opens the next marker. A texture that passes can still fail in decodeTexture.
constexpr std::uint8_t JPEG_START[] = {0xFF, 0xD8, 0xFF};

// Keeps position_ <= size_ at all times; a read that would cross the end fails and moves nothing.
// The bytes belong to the caller and must outlive the cursor.
class Cursor {
 public:
  Cursor(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  bool take(void* out, std::size_t size) {
    // The subtraction cannot wrap while position_ <= size_, whereas position_ + size could for a
    // huge size. At position 376 of 378 bytes two are left, so a u32 fails here and a u16 still
    // fits.
    if (size_ - position_ < size) return false;
    if (size > 0) std::memcpy(out, bytes_ + position_, size);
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
    // Each byte is widened before its shift: a plain uint8_t would be promoted to int, and a top
    // byte of 0x80 or more shifted by 24 would reach the sign bit. The bytes 18 01 00 00 (hex)
    // give 0x118 = 280.
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
    return true;
  }
  // A float that must be finite: false (and `finite` false) for an infinity or a NaN.
  bool f32(float& value, bool& finite) {
    std::uint32_t bits;
    if (!u32(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    finite = std::isfinite(value);
    return finite;
  }
  std::size_t remaining() const { return size_ - position_; }
  bool atEnd() const { return position_ == size_; }
  std::size_t position() const { return position_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Sets status 15 and the reason with the byte it was found at.
class Refusal {
 public:
  // Keeps a reference to the cursor, not a position, so one object made at the start of the parse
  // reports wherever the cursor stands when it is called.
  Refusal(const Cursor& cursor, std::string* reason) : cursor_(cursor), reason_(reason) {}
  // Returns false so that a caller can refuse and return in one statement. The byte named is where
  // the cursor stopped: the start of a value that was cut off, but the byte after a value that was
  // read and rejected. A wrong magic in a long enough file is reported at byte 8, an empty file at
  // byte 0.
  bool operator()(const std::string& what) const {
    if (reason_ != nullptr) *reason_ = what + " at byte " + std::to_string(cursor_.position());
    setStatus(STATUS_BAD_FORMAT);
    return false;
  }

 private:
  const Cursor& cursor_;
  std::string* reason_;
};

bool readFloats(Cursor& in, float* values, std::size_t count, const char* what,
                const Refusal& refuse) {
  for (std::size_t i = 0; i < count; ++i) {
    // Must start as true: f32 leaves it alone when the bytes run out and clears it for an infinity
    // or a NaN, so its value picks the right message.
    bool finite = true;
    if (!in.f32(values[i], finite)) {
      return refuse(finite ? std::string("truncated ") + what : std::string("non-finite ") + what);
    }
  }
  return true;
}

bool readCorners(Cursor& in, float (&corners)[8][3], const Refusal& refuse) {
  std::uint32_t count;
  if (!in.u32(count)) return refuse("truncated corner count");
  // The count is compared, not used as a length, since the array has room for 8 corners and no
  // more. The 24 floats are 8 corners of 3 coordinates in a row, so the chunk takes 2 + 4 + 96 =
  // 102 bytes with its tag.
  if (count != CORNER_COUNT) return refuse("corner count " + std::to_string(count));
  return readFloats(in, &corners[0][0], 24, "corners", refuse);
}

bool expectTag(Cursor& in, std::uint16_t expected, SceneFileContents& contents,
               const Refusal& refuse) {
  std::uint16_t tag;
  if (!in.u16(tag)) return refuse("truncated before chunk " + std::to_string(expected));
  // Recorded before the comparison, so the tag of a misplaced chunk is the last entry. The message
  // gives tags in decimal: 0x0201 appears as 513.
  contents.tags.push_back(tag);
  if (tag != expected) {
    return refuse("chunk " + std::to_string(tag) + " where " + std::to_string(expected) +
                  " belongs");
  }
  return true;
}

// Expects the chunk's tag to be consumed already by the loop in parseSceneFile, and appends to
// contents only after every check has passed.
bool readTexture(Cursor& in, SceneFileContents& contents, const Refusal& refuse) {
  SceneFileTexture texture;
  std::uint32_t length;
  if (!in.u32(texture.index) || !in.u32(length)) return refuse("truncated texture");
  if (texture.index >= std::uint32_t(POLYGON_COUNT)) {
    return refuse("texture index " + std::to_string(texture.index));
  }
  // Strictly increasing indices rule out duplicates too, so a file yields at most five textures
  // and no slot is decoded twice. After index 3, another 3 or a 1 is refused.
  if (!contents.textures.empty() && texture.index <= contents.textures.back().index) {
    return refuse("texture index out of order");
  }
  if (length == 0) return refuse("empty texture");
  // Checked before the buffer is made, so that a length of 4 GB in a small file costs nothing.
  if (length > in.remaining()) return refuse("truncated JPEG");
  texture.jpeg.resize(length);
  // The result can be ignored because length was just compared with remaining().
  in.take(texture.jpeg.data(), length);
  // The length test comes first so that memcmp does not read past a texture of one or two bytes.
  if (length < sizeof JPEG_START || std::memcmp(texture.jpeg.data(), JPEG_START, 3) != 0) {
    return refuse("texture that is no JPEG file");
  }
  contents.textures.push_back(std::move(texture));
  return true;
}

// Removes the temporary file on every way out.
class TemporaryJpeg {
 public:
  TemporaryJpeg() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string pattern =
        ((error ? std::filesystem::path("/tmp") : folder) / "vorn-texture-XXXXXX.jpg").string();
    // mkstemps replaces the six X in place and creates the file under a new name; 4 is the length
    // of the suffix ".jpg" that follows them.
    const int descriptor = mkstemps(pattern.data(), 4);
    if (descriptor < 0) return;
    // Set only once the file exists, so the destructor never removes a name this object did not
    // create.
    path_ = pattern;
    // On success the stream owns the descriptor. On failure it is closed by hand, write() returns
    // false, and the destructor still removes the file because path_ is set.
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) ::close(descriptor);
  }
  ~TemporaryJpeg() {
    if (file_ != nullptr) std::fclose(file_);
    if (!path_.empty()) std::remove(path_.c_str());
  }
  // A copy would close the same stream and remove the same file a second time.
  TemporaryJpeg(const TemporaryJpeg&) = delete;
  TemporaryJpeg& operator=(const TemporaryJpeg&) = delete;

  // The bytes written and the file closed; false when any step fails.
  bool write(const std::vector<std::uint8_t>& bytes) {
    if (file_ == nullptr) return false;
    // Both results are stored before either is judged, so the stream is closed even after a short
    // write. fclose flushes the buffer, so a full disk may show up only there.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the stream again and makes a second write() fail.
    file_ = nullptr;
    return written && closed;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

// The JPEG decoded to 24-bit RGB, or false with status 10 (no temporary file) or 15.
bool decodeTexture(const std::vector<std::uint8_t>& jpeg, std::unique_ptr<Image>& texture) {
  // Must live until the function returns, since loadImage reads the file by its path and the
  // destructor deletes it.
  TemporaryJpeg file;
  if (!file.write(jpeg)) {
    setStatus(STATUS_READ_ERROR);
    return false;
  }
  auto image = std::make_unique<Image>(1, 1, 24);
  // Status 15 for a JPEG that does not decode, 10 when no decoder could run.
  if (!image->loadImage(file.path().c_str())) return false;
  if (image->bytesPerPixel != 3) image->convertToRgb24();
  if (image->empty() || image->bytesPerPixel != 3) {
    setStatus(STATUS_BAD_FORMAT);
    return false;
  }
  // The caller's pointer is assigned only here, so a failure leaves it as it was.
  texture = std::move(image);
  return true;
}

// unique_ptr does not call its deleter on a null pointer, so a failed fopen never leads to fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or false with status 10 (15 for a file beyond MAX_SCENE_FILE_BYTES).
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  // Turns away directories, which fopen may open for reading on Linux, and pipes, on which it
  // could wait.
  if (!std::filesystem::is_regular_file(path, error)) {
    setStatus(STATUS_READ_ERROR);
    return false;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    setStatus(STATUS_READ_ERROR);
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    setStatus(STATUS_READ_ERROR);
    return false;
  }
  // Tested before the resize, so a huge file does not lead to a huge allocation. Exactly 1 << 30 =
  // 1073741824 bytes still pass.
  if (size > MAX_SCENE_FILE_BYTES) {
    setStatus(STATUS_BAD_FORMAT);
    return false;
  }
  bytes.resize(std::size_t(size));
  // An empty file passes here, as 0 == 0, and is then refused by parseSceneFile for its magic,
  // hence with status 15 and not 10.
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    setStatus(STATUS_READ_ERROR);
    return false;
  }
  // A file that grew while it was read is not the file that was measured.
  if (std::fgetc(file.get()) != EOF) {
    setStatus(STATUS_READ_ERROR);
    return false;
  }
  return true;
}

}  // namespace

// contents is reset first and filled as the parse goes on, so after a refusal it holds whatever
// was read up to that point. reason is written only on a refusal.
bool parseSceneFile(const std::uint8_t* bytes, std::size_t size, SceneFileContents& contents,
                    std::string* reason) {
  contents = SceneFileContents();
  Cursor in(bytes, size);
  const Refusal refuse(in, reason);
  char magic[sizeof SCENE_FILE_MAGIC];
  if (!in.take(magic, sizeof magic) || std::memcmp(magic, SCENE_FILE_MAGIC, sizeof magic) != 0) {
    return refuse("no VORNFILE magic");
  }

  if (!expectTag(in, CHUNK_IMAGE_SIZE, contents, refuse)) return false;
  if (!in.u32(contents.width) || !in.u32(contents.height)) return refuse("truncated image size");
  if (contents.width < MIN_SCENE_IMAGE_SIDE || contents.height < MIN_SCENE_IMAGE_SIDE ||
      !imageSizeWithinLimits(contents.width, contents.height)) {
    return refuse("image size " + std::to_string(contents.width) + " x " +
                  std::to_string(contents.height));
  }
  if (!expectTag(in, CHUNK_BOX_CORNERS, contents, refuse) ||
      !readCorners(in, contents.boxVertices, refuse)) {
    return false;
  }
  if (!expectTag(in, CHUNK_CAMERA_CORNERS, contents, refuse) ||
      !readCorners(in, contents.sceneVertices, refuse)) {
    return false;
  }

  if (!expectTag(in, CHUNK_POLYGONS, contents, refuse)) return false;
  std::uint32_t count;
  if (!in.u32(count)) return refuse("truncated polygon count");
  if (count != std::uint32_t(POLYGON_COUNT)) return refuse("polygon count " + std::to_string(count));
  for (auto& polygon : contents.polygons) {
    for (std::uint32_t& corner : polygon) {
      if (!in.u32(corner)) return refuse("truncated polygons");
      // Keeps every corner a valid index into the 8 vertices, and the later cast to int32_t exact.
      if (corner >= CORNER_COUNT) return refuse("polygon corner " + std::to_string(corner));
    }
  }

  if (!expectTag(in, CHUNK_DISTANCES, contents, refuse) ||
      !readFloats(in, contents.distances, 5, "distances", refuse)) {
    return false;
  }
  // The four other distances only have to be finite; zero and negative values pass.
  if (!(contents.distances[0] > 0.0f)) return refuse("background distance not above 0");

  // Texture chunks until the camera chunk.
  std::uint16_t tag;
  // No count of textures is stored, so the first tag of another kind ends the loop, at once if
  // there are none. That tag is already consumed, which is why it is compared directly below:
  // expectTag would read two more bytes.
  for (;;) {
    if (!in.u16(tag)) return refuse("truncated after the distances");
    contents.tags.push_back(tag);
    if (tag != CHUNK_TEXTURE) break;
    if (!readTexture(in, contents, refuse)) return false;
  }
  if (tag != CHUNK_CAMERA) {
    return refuse("chunk " + std::to_string(tag) + " where the camera belongs");
  }
  float camera[2];
  if (!readFloats(in, camera, 2, "camera", refuse)) return false;
  contents.focalLength = camera[0];
  contents.fieldOfView = camera[1];
  if (!(contents.focalLength > 0.0f)) return refuse("focal length not above 0");
  if (!(contents.fieldOfView > 0.0f && contents.fieldOfView < MAX_SCENE_FIELD_OF_VIEW)) {
    return refuse("field of view outside 0..180");
  }

  if (!expectTag(in, CHUNK_ROTATION, contents, refuse) ||
      !readFloats(in, contents.rotation, 9, "rotation", refuse)) {
    return false;
  }
  if (!in.atEnd()) return refuse("bytes after the rotation");
  return true;
}

// Works in two stages: every step that can fail fills local variables, and the scene is changed
// only after the last of them has succeeded. A new check belongs before the first change to the
// scene.
bool readSceneFile(const std::string& path, TipScene& scene) {
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return false;
  SceneFileContents contents;
  if (!parseSceneFile(bytes.data(), bytes.size(), contents)) return false;
  bytes = {};

  // Slots without a chunk stay null. If a later texture fails to decode, those already decoded are
  // freed with this array.
  std::array<std::unique_ptr<Image>, POLYGON_COUNT> textures;
  for (const SceneFileTexture& texture : contents.textures) {
    if (!decodeTexture(texture.jpeg, textures[texture.index])) return false;
  }

  // Only a sound file reaches the scene.
  TipSceneRecord record{};
  record.imageWidth = std::int32_t(contents.width);
  record.imageHeight = std::int32_t(contents.height);
  std::memcpy(record.boxVertices, contents.boxVertices, sizeof record.boxVertices);
  std::memcpy(record.sceneVertices, contents.sceneVertices, sizeof record.sceneVertices);
  for (int p = 0; p < POLYGON_COUNT; ++p) {
    for (int k = 0; k < 4; ++k) record.polygons[p][k] = std::int32_t(contents.polygons[p][k]);
  }
  record.backgroundDistance = contents.distances[0];
  record.leftWallDistance = contents.distances[1];
  record.rightWallDistance = contents.distances[2];
  record.floorDistance = contents.distances[3];
  record.ceilingDistance = contents.distances[4];
  record.focalLength = contents.focalLength;
  record.detectedFov = contents.fieldOfView;
  std::memcpy(record.rotation, contents.rotation, sizeof record.rotation);

  destroyTextures(scene);
  // A scene file holds no objects: those drawn over another photograph do not belong here.
  scene.objects.clear();
  scene.record() = record;
  scene.textures = std::move(textures);
  return true;
}

}  // namespace vorn
