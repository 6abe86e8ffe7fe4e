// ImageList: the ordered list of input photographs, owned by the library. The main window's
// list box mirrors it entry for entry.
#pragma once

#include <cstddef>
#include <vector>

#include "core/image.h"

namespace vorn {

class ImageList {
 public:
  std::size_t count() const { return images_.size(); }
  // The entry, or nullptr when the index is not below the count. The address changes when the
  // list grows or an earlier entry is removed.
  Image* entry(std::size_t index);
  const Image* entry(std::size_t index) const;
  // What the photograph's metadata says of the camera, for the entry (nullptr when the index
  // is not below the count); see PhotoCamera in core/image_exif.h. The focal length in pixels
  // is for the image as loaded, so a consumer that halves it halves the focal length too.
  const PhotoCamera* camera(std::size_t index) const;
  // Appends the file's image with its camera record; on failure nothing is appended and
  // status 10 or 15 is pending, with a detail naming the file.
  bool add(const char* path);
  // Removes the entry when the index is below the count; later entries move down.
  void remove(std::size_t index);
  // Destroys every entry; always true.
  bool clear();

 private:
  std::vector<Image> images_;
  std::vector<PhotoCamera> cameras_;  // one for each image
};

// The library's one image list.
ImageList& imageList();

}  // namespace vorn
