// The list of input photographs.
#include "core/image_list.h"

namespace vorn {

Image* ImageList::entry(std::size_t index) {
  return index < images_.size() ? &images_[index] : nullptr;
}

const Image* ImageList::entry(std::size_t index) const {
  return index < images_.size() ? &images_[index] : nullptr;
}

const PhotoCamera* ImageList::camera(std::size_t index) const {
  return index < cameras_.size() ? &cameras_[index] : nullptr;
}

bool ImageList::add(const char* path) {
  PhotoCamera camera;
  // The picture is loaded in its place at the end of the list. The 1 x 1 placeholder is taken off
  // again when loading fails.
  images_.emplace_back(1, 1, 24);
  if (!images_.back().loadImage(path, &camera)) {
    images_.pop_back();
    return false;
  }
  // The camera follows only after a successful load, which keeps both vectors the same length and
  // one index valid for both.
  cameras_.push_back(camera);
  return true;
}

void ImageList::remove(std::size_t index) {
  if (index < images_.size()) {
    images_.erase(images_.begin() + std::ptrdiff_t(index));
    cameras_.erase(cameras_.begin() + std::ptrdiff_t(index));
  }
}

bool ImageList::clear() {
  images_.clear();
  cameras_.clear();
  return true;
}

ImageList& imageList() {
  // Built on the first call and shared by later callers.
  static ImageList list;
  return list;
}

}  // namespace vorn
