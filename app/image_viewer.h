// Image viewers: one top-level window per image, showing its own copy of the image at full
// size under a caption, with a menu to save that copy in any image format and to close it. The
// picture drawn is that copy's own bytes wherever their layout allows (app/display_copy.h), so
// a viewer holds its picture once.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <vector>

#include "core/image.h"

namespace vorn {

class ImageViewer : public QMainWindow {
 public:
  // Use openImageViewer, which checks the image first. `picture` is makeViewerPicture(image):
  // it may read the image's buffer, which the viewer keeps.
  ImageViewer(Image image, QImage picture, const QString& caption);
  ~ImageViewer() override;

  const Image& image() const { return image_; }
  // What the viewer draws: the same colours on the screen as the display copy.
  const QImage& picture() const { return display_; }
  // The image drawn one to one, exactly the image's size; the client area under the menu bar
  // shows all of it, or scrolls it when the image is larger than the screen.
  QWidget* imageArea() const { return area_; }

  // Save image (40020): the save chooser, then the image copy written under the chosen name.
  void saveImage();

 private:
  Image image_;
  QImage display_;
  QWidget* area_ = nullptr;
};

// Opens and shows a viewer of a copy of the image (the caller may destroy its image at once).
// False with status 6 when the image's pixel layout cannot be shown; no viewer is left then.
bool openImageViewer(const Image& image, const char* caption);
// The open viewers in the order they were opened.
const std::vector<ImageViewer*>& imageViewers();
// Destroys every remaining viewer, with its copies. Done at program end, when the application's
// message loop has ended (its aboutToQuit).
void closeAllImageViewers();

// The save chooser that all viewers share: the name chosen last is offered again and the
// filter chosen last stays selected; at program start there is no name and filter 3 (Jpeg).
QString imageSaveName();
int imageSaveFilter();
// Back to the program-start state.
void resetImageSaveChooser();

}  // namespace vorn
