#include "Kits/Tracking/Camera/FrameSource.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Kits/Media/AssetReader.h"
#include "Kits/Tracking/TrackingLog.h"

namespace tracking
{
namespace
{
bool ToRgbImage(const cv::Mat& bgr, Image* frame)
{
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return false;
    frame->width = bgr.cols;
    frame->height = bgr.rows;
    frame->format = kPixelFormatRGB888;
    frame->pixels.resize(size_t(bgr.cols) * bgr.rows * 3);
    cv::Mat rgb(bgr.rows, bgr.cols, CV_8UC3, frame->pixels.data());
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return true;
}

bool IsImageFile(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

class ImageFolderSource : public FrameSource
{
public:
    ImageFolderSource(std::vector<std::string> files, double fps) : m_Files(std::move(files)), m_Fps(fps) {}

    bool ReadFrame(Image* frame) override
    {
        if (m_Next >= m_Files.size())
            return false;
        const std::string& file = m_Files[m_Next++];
        if (!ToRgbImage(cv::imread(file, cv::IMREAD_COLOR), frame))
        {
            Log(LogLevel::kError, "Camera frame '" + file + "' cannot be read");
            m_Next = m_Files.size();
            return false;
        }
        return true;
    }

    double GetFramesPerSecond() const override { return m_Fps; }

private:
    std::vector<std::string> m_Files;
    double m_Fps;
    size_t m_Next = 0;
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
        frame->width = bgra->width;
        frame->height = bgra->height;
        frame->format = kPixelFormatRGB888;
        frame->pixels.resize(size_t(bgra->width) * bgra->height * 3);
        for (int y = 0; y < bgra->height; ++y)
        {
            const uint8_t* in = bgra->bytes.data() + bgra->rowBytes * y;
            uint8_t* out = frame->pixels.data() + size_t(bgra->width) * 3 * y;
            for (int x = 0; x < bgra->width; ++x, in += 4, out += 3)
            {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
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
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    {
        if (entry.is_regular_file(ec) && IsImageFile(entry.path()))
            files.push_back(entry.path().string());
    }
    if (ec || files.empty())
    {
        Log(LogLevel::kError, "Camera frame folder '" + folder + "' is missing or holds no images");
        return nullptr;
    }
    if (!(framesPerSecond > 0))
    {
        Log(LogLevel::kError, "Camera frame rate must be positive");
        return nullptr;
    }
    std::sort(files.begin(), files.end());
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
