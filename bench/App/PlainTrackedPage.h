#pragma once
// The tracked page's frame written straight against OpenCV and OpenGL ES,
// the least that shows the same thing: the video's next frame decoded by
// OpenCV, followed as the tracking kit follows a page (the last frame's
// points by pyramidal optical flow checked backwards, a RANSAC homography,
// the page's own image drawn where the homography puts it and its corners
// aligned to the frame, both contrast-normalised, the pose fitted to them; a detection by ORB features
// now and then and whenever the page is lost), the frame uploaded into a
// texture and drawn behind everything, the page's content as the scene
// places it (the speaker's box and two spheres, the flat ring under them,
// the item's title in glyphs on the page) drawn at the pose, the screen's
// navigation buttons and sound button with their labels drawn over it, and
// the picture read back as the headless display presents it. The GL tests
// it uses are set each frame, whatever the engine left. Runs in the engine's GL context, between its frames, and
// tells the engine's GL layer afterwards that the GL state changed.
// Main thread only.
#include <memory>
#include <string>

namespace app_bench
{
class PlainTrackedPage
{
public:
    // video: the camera's recording; dataSet: the page's data set (its
    // target image is the page); width, height: the screen's pixels.
    PlainTrackedPage(const std::string& video, const std::string& dataSet, int width, int height);
    ~PlainTrackedPage();
    PlainTrackedPage(const PlainTrackedPage&) = delete;
    PlainTrackedPage& operator=(const PlainTrackedPage&) = delete;

    bool Ready() const;
    // One frame; whether the page was found in it.
    bool Frame();

private:
    struct Tracker;
    struct Drawing;
    std::unique_ptr<Tracker> m_Tracker;
    std::unique_ptr<Drawing> m_Drawing;
};
}  // namespace app_bench
