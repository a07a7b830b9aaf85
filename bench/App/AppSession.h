#pragma once
// The app running in this process for the frame benchmarks: the engine
// boots once, on first use, over the benchmark's copy of the app's data
// (its scenes, with the benchmark's script, KyvexAppBench.AppFrames, and
// without the start-up synchronisation), its AR camera filming the recorded
// video of the coded page. A benchmark opens a scene through the app's own
// navigation and times the frames that follow; the camera starts over from
// the video's first frame each time. Frames are the camera's, 1/30 s of
// game time each. Main thread only.
#include <string>

namespace app_bench
{
constexpr double kCameraFrameSeconds = 1.0 / 30;

// False (with why in *error) when the engine could not start.
bool StartApp(std::string* error);
// Calls AppFrames.<method>() and answers what it answered.
std::string CallApp(const std::string& method);
// Opens a scene with AppFrames.<opener>(), starts the camera over and runs
// frames until AppFrames.State() answers `ready`; false after `maxFrames`.
bool OpenScene(const std::string& opener, const std::string& ready, int maxFrames);
// One frame of the engine: the camera's next frame through the tracker, the
// scripts, the canvases, the render and the present.
void RunFrame();
// The screen's size in pixels.
void ScreenSize(int* width, int* height);
// Ends the process at once (after removing the home folder): the app's
// threads (a decode of its scanner among them) are not waited for, and the
// engine is not shut down.
[[noreturn]] void EndApp(int status);
// The recorded video the camera films, and the page's data set folder.
std::string CameraVideo();
std::string PageFolder();
}  // namespace app_bench
