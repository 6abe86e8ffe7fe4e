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

// The polygons editor's button that opens the camera editor over its working copy.
constexpr int ID_EDITOR_CAMERA = 1072;
// The polygons editor's Objects mode switch and the line that guides it and gives its refusals.
constexpr int ID_EDITOR_OBJECTS = 1073;
constexpr int ID_EDITOR_OBJECTS_MESSAGE = 1074;

// The camera editor dialog and its controls (OK and Cancel as in the polygons editor).
constexpr int DIALOG_CAMERA_EDITOR = 130;
constexpr int ID_CAMERA_VIEW = 1090;
constexpr int ID_CAMERA_SUMMARY = 1091;
constexpr int ID_CAMERA_FIELD_OF_VIEW_LABEL = 1092;
constexpr int ID_CAMERA_HAND_FIELD_OF_VIEW = 1093;
constexpr int ID_CAMERA_USE_DETECTED = 1094;
constexpr int ID_CAMERA_UNDO = 1095;
constexpr int ID_CAMERA_REDO = 1096;
constexpr int ID_CAMERA_ZOOM_IN = 1097;
constexpr int ID_CAMERA_ZOOM_OUT = 1098;
constexpr int ID_CAMERA_FIT = 1099;

// The main window's command that the editor's callers enable once it has been shown.
constexpr int CMD_EDIT_POLYGONS = 40049;

}  // namespace vorn
