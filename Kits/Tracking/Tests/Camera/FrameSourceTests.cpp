/*
 * Tests the two openers of camera frames, the image folder and the video file, on files written
 * into a temporary folder. Each source is read until ReadFrame answers false, and the colours or
 * sizes of the frames tell which ones came through. The fixture collects log messages, so a test
 * can check that a bad file is named. The video case also runs the decoded frames through the
 * tracker.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "Kits/Tracking/Camera/FrameSource.h"
#include "Kits/Tracking/Tests/Support/SequenceRunner.h"
#include "Kits/Tracking/TrackingLog.h"

namespace tracking::testing
{
namespace
{
class FrameSources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = MakeTempFolder("frames");
        SetLogHandler([this](LogLevel, const std::string& message) { m_Log.push_back(message); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to be taken out before the fixture is
        // destroyed, or a later message would reach a dead object.
        SetLogHandler(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
    std::vector<std::string> m_Log;
};

// The three channels differ by one each, so swapped channels show: value 10 gives blue 10 and red
// 12.
cv::Mat Solid(int value)
{
    return cv::Mat(24, 32, CV_8UC3, cv::Scalar(value, value + 1, value + 2));  // B, G, R
}

TEST_F(FrameSources, ImageFolderPlaysImagesInNameOrderAsRgb)
{
    // Written out of name order, so playing by creation order would give 22 before 12.
    cv::imwrite(m_Folder + "/b.png", Solid(20));
    cv::imwrite(m_Folder + "/a.png", Solid(10));
    cv::imwrite(m_Folder + "/c.bmp", Solid(30));
    std::ofstream(m_Folder + "/notes.txt") << "not a frame";

    std::unique_ptr<FrameSource> source = OpenImageFolder(m_Folder, 25.0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetFramesPerSecond(), 25.0);
    Image frame;
    std::vector<int> reds;
    while (source->ReadFrame(&frame))
    {
        ASSERT_EQ(frame.width, 32);
        ASSERT_EQ(frame.height, 24);
        ASSERT_EQ(frame.pixels.size(), 32u * 24 * 3);
        EXPECT_EQ(frame.pixels[2], frame.pixels[0] - 2);  // blue last
        reds.push_back(frame.pixels[0]);
    }
    EXPECT_EQ(reds, (std::vector<int>{12, 22, 32}));
}

TEST_F(FrameSources, MissingEmptyOrBrokenInputIsReported)
{
    EXPECT_EQ(OpenImageFolder(m_Folder + "/none", 30), nullptr);
    EXPECT_EQ(OpenImageFolder(m_Folder, 30), nullptr);  // empty
    std::ofstream(m_Folder + "/a.png") << "not a png";
    // The folder is no longer empty, so it is the rate of 0 that is refused here; the same folder
    // opens with 30 below.
    EXPECT_EQ(OpenImageFolder(m_Folder, 0), nullptr);
    EXPECT_EQ(OpenVideoFile(m_Folder + "/none.avi"), nullptr);
    EXPECT_EQ(OpenVideoFile(m_Folder + "/a.png"), nullptr);

    // Opening succeeds on the file's name; that its content is no image only shows at the first
    // read.
    std::unique_ptr<FrameSource> source = OpenImageFolder(m_Folder, 30);
    ASSERT_NE(source, nullptr);
    Image frame;
    EXPECT_FALSE(source->ReadFrame(&frame));
    EXPECT_FALSE(m_Log.empty());
    EXPECT_NE(m_Log.back().find("a.png"), std::string::npos);
}

// A damaged image or one of another size among the frames is skipped and
// named; the frames around it still play.
TEST_F(FrameSources, ImageFolderSkipsDamagedAndDifferentlySizedImages)
{
    cv::imwrite(m_Folder + "/a.png", Solid(10));
    std::ofstream(m_Folder + "/b.png") << "\x89PNG cut short";
    // One pixel larger each way than the first image, whose 32 x 24 sets the size for the rest.
    cv::imwrite(m_Folder + "/c.png", cv::Mat(25, 33, CV_8UC3, cv::Scalar(50, 51, 52)));
    cv::imwrite(m_Folder + "/d.png", Solid(20));

    std::unique_ptr<FrameSource> source = OpenImageFolder(m_Folder, 30);
    ASSERT_NE(source, nullptr);
    Image frame;
    std::vector<int> reds;
    while (source->ReadFrame(&frame))
    {
        ASSERT_EQ(frame.width, 32);
        ASSERT_EQ(frame.height, 24);
        reds.push_back(frame.pixels[0]);
    }
    EXPECT_EQ(reds, (std::vector<int>{12, 22}));
    // One message for each skipped file, in playing order, and none for the good ones.
    ASSERT_EQ(m_Log.size(), 2u);
    EXPECT_NE(m_Log[0].find("'" + m_Folder + "/b.png' cannot be read"), std::string::npos) << m_Log[0];
    EXPECT_NE(m_Log[1].find("'" + m_Folder + "/c.png' is 33 x 25, not the camera's 32 x 24"), std::string::npos)
        << m_Log[1];
}

TEST_F(FrameSources, VideoFileIsDecodedAndItsPageTracked)
{
    const std::string path = m_Folder + "/page.avi";
    cv::Mat page = MakePage(1);
    std::vector<SequenceFrame> frames = MovingPageSequence(page, 20, {320, 240}, {});
    {
        // The writer lives in its own block because its destructor finishes the file; opened
        // earlier, the video could be incomplete.
        cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0, {320, 240});
        ASSERT_TRUE(writer.isOpened());
        for (const SequenceFrame& f : frames)
            writer.write(f.bgr);
    }
    std::unique_ptr<FrameSource> source = OpenVideoFile(path);
    ASSERT_NE(source, nullptr);
    EXPECT_NEAR(source->GetFramesPerSecond(), 30.0, 0.01);
    std::vector<SequenceFrame> decoded;
    Image frame;
    while (source->ReadFrame(&frame))
    {
        ASSERT_EQ(frame.width, 320);
        ASSERT_EQ(frame.height, 240);
        // Starts from the generated frame with the same index, so everything but the picture is
        // kept for scoring. That pairing only holds when no frame is lost, which the size check
        // after the loop confirms.
        SequenceFrame f = frames[decoded.size()];
        // Wraps the frame's bytes without copying, so they have to be converted before the next
        // read changes them.
        cv::Mat rgb(frame.height, frame.width, CV_8UC3, frame.pixels.data());
        cv::cvtColor(rgb, f.bgr, cv::COLOR_RGB2BGR);
        decoded.push_back(f);
    }
    ASSERT_EQ(decoded.size(), frames.size());
    SequenceScore score = RunSequence({page}, decoded);
    // Motion JPEG loses detail, so the score has a lower bound instead of an exact value.
    EXPECT_GE(score.Precision(), 0.95) << score.Summary();
}
}  // namespace
}  // namespace tracking::testing
