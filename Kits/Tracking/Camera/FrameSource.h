#pragma once
// Where the camera's frames come from: a folder of still images (played in
// file-name order) or a video file decoded with FFmpeg. Callers may supply
// their own source (tests feed frames from memory).
// Thread rule: a source is used by one thread at a time (the camera's owner).

#include <memory>
#include <string>

#include "Kits/Tracking/TrackingTypes.h"

namespace tracking
{
class FrameSource
{
public:
    virtual ~FrameSource() = default;
    // The next frame as RGB888; false at the end of the source or on an
    // unreadable frame (logged), after which the source stays ended.
    virtual bool ReadFrame(Image* frame) = 0;
    virtual double GetFramesPerSecond() const = 0;  // > 0
};

// Every .png, .jpg, .jpeg and .bmp file of the folder, sorted by name.
// Returns null (and logs why) when the folder is missing or holds no image.
std::unique_ptr<FrameSource> OpenImageFolder(const std::string& folder, double framesPerSecond);

// Returns null (and logs why) when FFmpeg cannot open or decode the file.
std::unique_ptr<FrameSource> OpenVideoFile(const std::string& path);
}  // namespace tracking
