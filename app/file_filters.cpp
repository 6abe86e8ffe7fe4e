// The filter tables of the file choosers, with the labels and patterns exactly as listed to the
// user, and the extensions of the image save filters.
#include "app/file_filters.h"

namespace vorn {

namespace {

// Pairs each filter with its extension in one row, so the list shown to the user and the lookup by
// filter number cannot fall out of step. The extension carries its own dot; an empty one means
// nothing is appended.
struct SaveFormat {
  FileFilter filter;
  const char* extension;
};

// Row order matters: a filter's number is its row counted from 1, so a row inserted above another
// renumbers it. The viewers start at filter 3, which has to stay the Jpeg row. The table is built
// on the first call and lives until program end, so the returned reference stays valid.
const std::vector<SaveFormat>& saveFormats() {
  static const std::vector<SaveFormat> formats = {
      {{"All Files (*.*)", "*.*"}, ""},
      {{"C-Style Header (*.h)", "*.h"}, ".h"},
      {{"Jpeg Files (*.jpe, *.jpg, *.jpeg)", "*.jpe;*.jpg;*.jpeg"}, ".jpg"},
      {{"Microsoft Bitmap Files (*.bmp)", "*.bmp"}, ".bmp"},
      {{"Microsoft DirectDraw Surface (*.dds)", "*.dds"}, ".dds"},
      {{"PhotoShop Files (*.psd)", "*.psd"}, ".psd"},
      {{"Portable AnyMap Files (*.pbm, *.pgm, *.ppm)", "*.pbm;*.pgm;*.ppm"}, ".ppm"},
      {{"Portable Network Graphics Files (*.png)", "*.png"}, ".png"},
      {{"Sgi Files (*.sgi)", "*.bw;*.rgb;*.rgba;*.sgi"}, ".sgi"},
      {{"Targa Files (*.tga)", "*.tga"}, ".tga"},
      {{"Tiff Files (*.tif)", "*.tif"}, ".tif"},
      {{"ZSoft Pcx Files (*.pcx)", "*.pcx"}, ".pcx"},
  };
  return formats;
}

}  // namespace

const std::vector<FileFilter>& imageOpenFilters() {
  static const std::vector<FileFilter> filters = {
      {"All Files (*.*)", "*.*"},
      {"Alias|Wavefront Files (*.pix)", "*.pix"},
      {"Cut Files (*.cut)", "*.cut"},
      {"Dcx Files (*.dcx)", "*.dcx"},
      {"Graphics Interchange Format (*.gif)", "*.gif"},
      {"Half-Life Model Files (*.mdl)", "*.mdl"},
      {"Homeworld Image Files (*.lif)", "*.lif"},
      {"Image Files (All Supported Types)",
       "*.jpe;*.jpg;*.jpeg;*.lif;*.bmp;*.ico;*.pbm;*.pgm;*.pnm;*.ppm;*.png;*.bw;*.rgb;*.rgba;"
       "*.sgi;*.tga;*.tif;*.tiff;*.pcx;*.xpm;*.psp;*.psd;*.pix;*.pxr;*.cut;*.dcx"},
      {"Jpeg Files (*.jpe, *.jpg, *.jpeg)", "*.jpe;*.jpg;*.jpeg"},
      {"Kodak Photo CD Files (*.pcd)", "*.pcd"},
      {"Microsoft Bitmap Files (*.bmp)", "*.bmp"},
      {"Microsoft DirectDraw Surface (*.dds)", "*.dds"},
      {"Microsoft Icon Files (*.ico, *.cur)", "*.ico, *.cur"},
      {"Multiple Network Graphics Files (*.mng)", "*.mng"},
      {"Paint Shop Pro Files (*.psp)", "*.psp"},
      {"PhotoShop Files (*.psd)", "*.psd"},
      {"Pic Files (*.pic)", "*.pic"},
      {"Pixar Files (*.pix)", "*.pix"},
      {"Portable AnyMap Files (*.pbm, *.pgm, *.pnm, *.ppm)", "*.pbm;*.pgm;*.pnm;*.ppm"},
      {"Portable Network Graphics Files (*.png)", "*.png"},
      {"Sgi Files (*.sgi)", "*.bw;*.rgb;*.rgba;*.sgi"},
      {"Targa Files (*.tga, *.vda, *.icb, *.vst)", "*.tga;*.vda;*.icb;*.vst"},
      {"Tiff Files (*.tif)", "*.tif;*.tiff"},
      {"Quake Wal Files (*.wal)", "*.wal"},
      {"X PixelMap (*.xpm)", "*.xpm"},
      {"ZSoft Pcx Files (*.pcx)", "*.pcx"},
  };
  return filters;
}

const std::vector<FileFilter>& projectFilters() {
  static const std::vector<FileFilter> filters = {
      {"VORN Rador Project (*.vmp)", "*.vmp"},
      {"All Files (*.*)", "*.*"},
  };
  return filters;
}

const std::vector<FileFilter>& sceneFileFilters() {
  static const std::vector<FileFilter> filters = {
      {"VORN file (*.vorn)", "*.vorn"},
      {"All Files (*.*)", "*.*"},
  };
  return filters;
}

const std::vector<FileFilter>& imageSaveFilters() {
  // The lambda runs once, on the first call, and copies the filters in table order. Entry n here
  // is therefore row n of saveFormats, which imageSaveExtension relies on.
  static const std::vector<FileFilter> filters = [] {
    std::vector<FileFilter> list;
    for (const SaveFormat& format : saveFormats()) list.push_back(format.filter);
    return list;
  }();
  return filters;
}

QString imageSaveExtension(int filter) {
  // The size is cast to int so that a negative filter compares as a signed number. With 12 rows, 0
  // and 13 both give an empty string, the same answer as filter 1.
  if (filter < 1 || filter > int(saveFormats().size())) return QString();
  // The filter counts from 1 and the table from 0: filter 3 reads row 2 and gives ".jpg".
  return QString::fromLatin1(saveFormats()[std::size_t(filter - 1)].extension);
}

}  // namespace vorn
