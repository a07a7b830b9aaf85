#pragma once
// The kit's C entry points for its managed layer (Kits/Tracking/Managed),
// which reaches them by P/Invoke into the process that links the kit: the
// player exports them. One AR camera at a time runs over the camera frames
// the host names before scripts start (the player's --camera-frames), one
// frame per update, so a run over recorded frames is the same every time.
//
// Data sets are named by ids (1, 2, ...; never reused, 0 is none) so that a
// managed caller never holds a kit pointer: an id of a destroyed data set is
// refused. Trackables are named by their target name; a name is looked up in
// the active data sets, in the order they were created.
//
// Results: 1 for success or true, 0 for failure or false, unless a function
// says otherwise. Thread rule: main thread only (the managed layer calls them
// from behaviours' messages); nothing here is locked.

#include <stdint.h>

extern "C"
{
// A camera-space pose and status of one target (see tracking::Pose for the
// spaces; units are those of the target's size).
struct KyvexTrackableState
{
    int32_t status;         // tracking::TrackableStatus; 0 when no active data set holds the name
    float width, height;    // physical size from the data set
    float rotation[9];      // row-major 3x3, target to camera
    float translation[3];
};

// Pixels of the latest camera frame; the principal point and focal lengths
// of the pinhole model (no distortion).
struct KyvexCameraIntrinsics
{
    int32_t width, height;  // pixels
    float fx, fy, cx, cy;   // pixels
};

// Host side: where the AR camera's frames come from, a folder of images (played
// in name order) or a video file; null or empty for none. Read when the camera
// starts.
void KyvexTrackingSetCameraFrames(const char* path);

int KyvexTrackingIsReady(void);

// Starts the AR camera over the named frames (1 when it runs, also when it
// already did); 0, logged, without frames or when they cannot be opened.
int KyvexTrackingStartCamera(void);
// Every target becomes not found and the camera goes.
void KyvexTrackingStopCamera(void);
int KyvexTrackingIsCameraRunning(void);
// One camera frame through the tracker: 1 when a new frame arrived, 0 when
// none did (the frames ended, or no camera runs).
int KyvexTrackingUpdate(void);

// The camera device; each answers 0 while no camera runs.
int KyvexTrackingCameraSetFlashTorchMode(int on);
int KyvexTrackingCameraGetFlashTorchMode(void);
int KyvexTrackingCameraSetFocusMode(int mode);
int KyvexTrackingCameraGetFocusMode(void);
int KyvexTrackingCameraSetFrameFormat(int format, int enabled);
int KyvexTrackingCameraIsFrameFormatEnabled(int format);
// Of the latest frame; 0 before the first one.
int KyvexTrackingCameraGetIntrinsics(KyvexCameraIntrinsics* intrinsics);
// The latest frame in an enabled format: answers its byte count (0 when there
// is none) and copies it into pixels when capacity (bytes) holds it all.
int KyvexTrackingCameraGetImage(int format, uint8_t* pixels, int capacity, int* width, int* height);
// The latest frame as 4-byte RGBA pixels, top row first, whatever formats
// are enabled: answers its pixel count (0 when there is none) and copies
// when capacity (pixels) holds it all.
int KyvexTrackingCameraCopyFrameRgba(uint8_t* pixels, int capacity, int* width, int* height);
// Writes the latest frame into the OpenGL ES texture of that name (RGB8
// storage of the frame's size; see Camera/FrameTexture.h) unless it is the
// frame last written there: 1 when it wrote, 0 when there was nothing new
// (or no camera), -1 when no GL context is current (the caller copies the
// frame itself then).
int KyvexTrackingCameraWriteFrameToTexture(unsigned texture);

// The object tracker's data sets.
int KyvexTrackingDataSetExists(const char* path, int storageType);
int KyvexTrackingCreateDataSet(void);  // its id
int KyvexTrackingDestroyDataSet(int dataSet);  // refused while active
int KyvexTrackingLoadDataSet(int dataSet, const char* path, int storageType);
int KyvexTrackingActivateDataSet(int dataSet);
int KyvexTrackingDeactivateDataSet(int dataSet);
int KyvexTrackingIsDataSetActive(int dataSet);
// The ids of every data set (active ones only when activeOnly), in creation
// order: answers their count, writes at most capacity of them.
int KyvexTrackingGetDataSets(int activeOnly, int* ids, int capacity);

// 1 and the state of the first active data set's target of that name; 0 and
// a not-found state when none holds it.
int KyvexTrackingGetTrackableState(const char* name, KyvexTrackableState* state);
}
