// Numbers of the polygons editor dialog and its controls; each control carries its number as
// its object name so that the main window's code and the tests find it.
#pragma once

namespace vorn {

constexpr int DIALOG_POLYGONS_EDITOR = 120;

constexpr int ID_EDITOR_OK = 1;
constexpr int ID_EDITOR_CANCEL = 2;
constexpr int ID_EDITOR_VIEW = 1060;
constexpr int ID_BACKGROUND_DISTANCE = 1063;
constexpr int ID_LEFT_WALL_DISTANCE = 1064;
constexpr int ID_RIGHT_WALL_DISTANCE = 1065;
constexpr int ID_FLOOR_DISTANCE = 1066;
constexpr int ID_CEILING_DISTANCE = 1067;
constexpr int ID_ZOOM_TRACKBAR = 1068;
constexpr int ID_ZOOM_LABEL = 1069;
constexpr int ID_VANISHING_POINTS_LABEL = 1070;
constexpr int ID_FIELD_OF_VIEW_LABEL = 1071;

// The main window's command that the editor's callers enable once it has been shown.
constexpr int CMD_EDIT_POLYGONS = 40049;

}  // namespace vorn
