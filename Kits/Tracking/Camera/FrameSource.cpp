#include "Kits/Tracking/Camera/FrameSource.h"

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "Kits/Media/AssetReader.h"
#include "Kits/Media/ImageFolder.h"
#include "Kits/Tracking/TrackingLog.h"

namespace tracking
{
namespace
{
// Into the frame's own storage, which a camera reuses from frame to frame.
void ToRgbImage(const media::ImageBuffer& bgra, Image* frame)
{
    frame->width = bgra.width;
    frame->height = bgra.height;
    frame->format = kPixelFormatRGB888;
    frame->pixels.resize(size_t(bgra.width) * bgra.height * 3);
    const cv::Mat in(bgra.height, bgra.width, CV_8UC4, const_cast<uint8_t*>(bgra.bytes.data()), bgra.rowBytes);
    cv::Mat out(bgra.height, bgra.width, CV_8UC3, frame->pixels.data());
    cv::cvtColor(in, out, cv::COLOR_BGRA2RGB);
}

// Still images are decoded by the media kit (FFmpeg), the same reading its
// cameras do over an image folder.
class ImageFolderSource : public FrameSource
{
public:
    ImageFolderSource(std::vector<std::string> files, double fps) : m_Files(std::move(files)), m_Fps(fps) {}

    // An image that cannot be read, or whose size is not the camera's (its
    // first image's), is skipped, named on the log: a camera's frames keep
    // one size, the texture they are written into has it, and the images
    // after a bad one still play.
    bool ReadFrame(Image* frame) override
    {
        while (m_Next < m_Files.size())
        {
            const std::string& file = m_Files[m_Next++];
            std::shared_ptr<const media::ImageBuffer> bgra = media::AssetReader::ReadStillImage(file);
            if (!bgra)
            {
                Log(LogLevel::kError, "Camera frame '" + file + "' cannot be read; it is skipped");
                continue;
            }
            if (m_Width > 0 && (bgra->width != m_Width || bgra->height != m_Height))
            {
                Log(LogLevel::kError, "Camera frame '" + file + "' is " + SizeText(bgra->width, bgra->height) +
                                          ", not the camera's " + SizeText(m_Width, m_Height) + "; it is skipped");
                continue;
            }
            m_Width = bgra->width;
            m_Height = bgra->height;
            ToRgbImage(*bgra, frame);
            return true;
        }
        return false;
    }

    double GetFramesPerSecond() const override { return m_Fps; }

private:
    static std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

    std::vector<std::string> m_Files;
    double m_Fps;
    size_t m_Next = 0;
    int m_Width = 0, m_Height = 0;  // pixels of the first frame read; 0 before it
};

// Video files are read by the media kit's asset reader (FFmpeg), the same
// reader the video players use; its BGRA frames become RGB here.
class VideoFileSource : public FrameSource
{
public:
    VideoFileSource(std::unique_ptr<media::AssetReader> reader, double fps) : m_Reader(std::move(reader)), m_Fps(fps) {}

    bool ReadFrame(Image* frame) override
    {
        double time;
        std::shared_ptr<const media::ImageBuffer> bgra = m_Reader->copyNextFrame(&time);
        if (!bgra)
            return false;
        ToRgbImage(*bgra, frame);
        return true;
    }

    double GetFramesPerSecond() const override { return m_Fps; }

private:
    std::unique_ptr<media::AssetReader> m_Reader;
    double m_Fps;
};
}  // namespace

std::unique_ptr<FrameSource> OpenImageFolder(const std::string& folder, double framesPerSecond)
{
    std::vector<std::string> files = media::ListImageFiles(folder);
    if (files.empty())
    {
        Log(LogLevel::kError, "Camera frame folder '" + folder + "' is missing or holds no images");
        return nullptr;
    }
    if (!(framesPerSecond > 0))
    {
        Log(LogLevel::kError, "Camera frame rate must be positive");
        return nullptr;
    }
    return std::make_unique<ImageFolderSource>(std::move(files), framesPerSecond);
}

std::unique_ptr<FrameSource> OpenVideoFile(const std::string& path)
{
    std::unique_ptr<media::AssetReader> reader = media::AssetReader::Open(path);
    if (!reader || !reader->startReading())
    {
        Log(LogLevel::kError, "Camera video '" + path + "' cannot be opened or decoded");
        return nullptr;
    }
    double fps = reader->framesPerSecond();
    if (!(fps > 0 && fps < 1000))
        fps = 30.0;  // containers without a rate: play at a common camera rate
    return std::make_unique<VideoFileSource>(std::move(reader), fps);
}
}  // namespace tracking
