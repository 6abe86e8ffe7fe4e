// The numbers of every window, menu command and control of the application, and the helpers that
// give a widget its number as its object name and find a widget by its number.
#pragma once

#include <QObject>
#include <QString>

namespace vorn {

// Resources: menus, accelerator table, dialogs, icons.
constexpr int IDR_VIEWER_MENU = 101;
constexpr int IDR_ACCELERATORS = 105;
constexpr int IDD_VIEWER_ABOUT = 106;
constexpr int IDR_MAIN_MENU = 108;
constexpr int IDD_VANISHING_POINT_OPTIONS = 109;
constexpr int IDD_INTERMEDIATE_RESULTS = 114;
constexpr int IDD_TIP_OPTIONS = 117;
constexpr int IDD_ABOUT = 121;
constexpr int IDI_LARGE_ICON = 126;
constexpr int IDI_SMALL_ICON = 127;

// Main window menu commands.
constexpr int IDM_NEW_PROJECT = 40008;
constexpr int IDM_OPEN_PROJECT = 40009;
constexpr int IDM_SAVE_PROJECT = 40010;
constexpr int IDM_SAVE_PROJECT_AS = 40011;
constexpr int IDM_PROCESS = 40015;
constexpr int IDM_ABOUT = 40016;
constexpr int IDM_QUIT = 40019;
constexpr int IDM_VIEW_IMAGE = 40026;
constexpr int IDM_ADD_IMAGE = 40033;
constexpr int IDM_REMOVE_IMAGE = 40034;
constexpr int IDM_VANISHING_POINT_OPTIONS = 40039;
constexpr int IDM_INTERMEDIATE_RESULTS = 40040;
constexpr int IDM_TIP_OPTIONS = 40041;
constexpr int IDM_DISPLAY_SCENE_FRAME = 40043;
constexpr int IDM_ALIGN_TO_SCENE = 40045;
constexpr int IDM_RESET_CAMERA = 40047;
constexpr int IDM_INVERT_MOUSE_Y = 40048;
constexpr int IDM_EDIT_POLYGONS = 40049;
constexpr int IDM_EXPORT = 40050;
constexpr int IDM_ALIGN_TO_ORIGINAL_CAMERA = 40052;
constexpr int IDM_EXPORT_GLTF = 40053;  // "Export glTF...", beside the scene file export
constexpr int IDM_OPEN_SCENE_FILE = 40060;  // "Open scene file...", beside Open project
constexpr int IDM_EDIT_CAMERA = 40061;  // "Edit camera...", the camera set by hand

// Image viewer commands.
constexpr int IDM_VIEWER_ABOUT = 40018;
constexpr int IDM_VIEWER_SAVE_IMAGE = 40020;
constexpr int IDM_VIEWER_CLOSE = 40024;

// Buttons every dialog shares.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;

// Main window controls.
constexpr int IDC_IMAGE_LIST = 1001;
constexpr int IDC_ADD_IMAGE = 1002;
constexpr int IDC_REMOVE_IMAGE = 1003;
constexpr int IDC_VIEW_IMAGE = 1004;
constexpr int IDC_PROGRESS = 1005;
constexpr int IDC_PREVIEW = 1006;
constexpr int IDC_PROCESS = 1007;

// Dialog 109, vanishing points detection options.
constexpr int IDC_EDGE_FILTER = 1008;
constexpr int IDC_DERICHE_ALPHA = 1009;
constexpr int IDC_HYSTERESIS = 1014;
constexpr int IDC_CHECK_NEIGHBOURS = 1015;
constexpr int IDC_LOW_LEVEL = 1016;
constexpr int IDC_HIGH_LEVEL = 1017;
constexpr int IDC_ANGLE_RESOLUTION = 1026;
constexpr int IDC_ANGLE_FROM_WIDTH = 1027;
constexpr int IDC_POLAR_HOUGH_THRESHOLD = 1030;
constexpr int IDC_POLAR_HOUGH_SLIDER = 1031;
constexpr int IDC_USE_LINE_CONTRIBUTIONS = 1033;
constexpr int IDC_AZIMUTH_CELLS = 1037;
constexpr int IDC_ELEVATION_CELLS = 1038;
constexpr int IDC_FILTER_WINDOW_SIZE = 1041;
constexpr int IDC_FILTER_WINDOW_SLIDER = 1042;
constexpr int IDC_MAX_DISTANCE = 1043;
constexpr int IDC_MAX_DISTANCE_SLIDER = 1044;
constexpr int IDC_INFINITE_ANGLE_SLIDER = 1045;
constexpr int IDC_INFINITE_ANGLE = 1046;
constexpr int IDC_MAX_ANGLE_SLIDER = 1048;
constexpr int IDC_MAX_ANGLE = 1049;
constexpr int IDC_COMPUTING_SPEED = 1056;
constexpr int IDC_COMPUTING_SPEED_NAME = 1057;
constexpr int IDC_REFINED_DETECTION = 1080;

// Dialog 117, Tour Into the Picture options.
constexpr int IDC_FIELD_OF_VIEW = 1054;
constexpr int IDC_MAX_TEXTURE_SIZE = 1058;
constexpr int IDC_MAX_TEXTURE_SLIDER = 1059;

// Dialog 114, intermediate results windows.
constexpr int IDC_SHOW_ORIGINAL = 1018;
constexpr int IDC_SHOW_GRAYSCALE = 1019;
constexpr int IDC_SHOW_LAPLACIAN_EDGES = 1020;
constexpr int IDC_SHOW_GRADIENTS = 1021;
constexpr int IDC_SHOW_THRESHOLDED_EDGES = 1022;
constexpr int IDC_SELECT_ALL = 1023;
constexpr int IDC_SELECT_NONE = 1024;
constexpr int IDC_SHOW_POLAR_HOUGH = 1025;
constexpr int IDC_SHOW_MAIN_LINES = 1028;
constexpr int IDC_SHOW_HIGH_PASS = 1029;
constexpr int IDC_SHOW_HEMISPHERE = 1036;
constexpr int IDC_SHOW_VANISHING_POINTS = 1040;
constexpr int IDC_SHOW_TEXTURES = 1055;

// The object name that carries a number.
inline QString idName(int id) { return QString::number(id); }

// Gives the object its number and returns it, so that creation and naming read as one step.
template <class T>
T* withId(T* object, int id) {
  object->setObjectName(idName(id));
  return object;
}

// The descendant of root that carries the number, or nullptr.
template <class T = QObject>
T* findById(const QObject* root, int id) {
  return root->findChild<T*>(idName(id));
}

}  // namespace vorn
