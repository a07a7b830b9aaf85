// kyvex-page-fixture <output folder>: a printed page and a camera sequence
// over it for the tracked-page checks, drawn by the tracking tests'
// synthetic scene:
//   page.xml, page.dat   the data set of the one target "page" (0.20 x 0.15 m)
//   frames/frame-NNN.png 120 frames of 320 x 240: the background alone in
//                        0-29, the page moving and tilting in 30-89, the
//                        background alone again in 90-119
//   truth.txt            a line a frame: its number, 1 and the page's four
//                        corners in frame pixels (top left, top right, bottom
//                        right, bottom left; x right, y down) when the page
//                        shows, else 0
//   coded/page.xml, coded/page.dat, coded/frames/frame-NNN.png, coded/truth.txt
//                        the same page with the DataMatrix code "ITEM-0003"
//                        printed in its top left corner, its data set, 60
//                        frames of 320 x 240 with the page close to the
//                        camera and nearly facing it, so the code can be
//                        read, and their corners as in truth.txt
//   qr/frames/frame-NNN.png
//                        the same frames with a QR code of the same text in
//                        the code's place
//   corners/<corner>-<degrees>/frame-000.png
//                        a frame of 640 x 480 filled by a printed page with
//                        the DataMatrix code "ITEM-0003" in one corner of the
//                        view (top-left, top-right, bottom-right,
//                        bottom-left), turned 0, 90, 180 or 270 degrees, at 3
//                        pixels a module, tilted 15 degrees and a little soft
//   corners/qr/frame-000.png
//                        the same with a QR code of that text in the bottom
//                        right corner
//   coded/camera-640.avi 180 frames of 640 x 480 at 30 a second (Motion
//                        JPEG): the coded page held by hand in front of the
//                        camera, always in view, its code readable, for the
//                        app's frame benchmark
// Exit status 0 when everything was written.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "Kits/Barcode/BarcodeFormats.h"
#include "Kits/Barcode/CodeWriter.h"
#include "Kits/Barcode/Tests/Support/CodeShots.h"
#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"

namespace
{
using namespace tracking;
using namespace tracking::testing;

constexpr int kFrameCount = 120;
constexpr int kFirstPageFrame = 30;
constexpr int kLastPageFrame = 89;
const cv::Size kFrameSize(320, 240);
constexpr int kPageSeed = 11;
constexpr int kBackgroundSeed = 5;

// The page's placement in frame i of its sixty: a slow drift and tilt.
Placement PageMotion(int i)
{
    const double t = (i - kFirstPageFrame) / 30.0;  // seconds at 30 frames a second
    Placement p;
    p.x = 0.03 * std::sin(1.5 * t);
    p.y = 0.02 * std::sin(1.1 * t + 0.4);
    p.z = 0.45 + 0.05 * std::sin(0.8 * t);
    p.tiltX = 18 * std::sin(1.2 * t);
    p.tiltY = 14 * std::sin(0.9 * t + 0.7);
    p.roll = 8 * std::sin(0.6 * t);
    return p;
}

constexpr int kCodedFrameCount = 60;
const char* const kPageCode = "ITEM-0003";

// The page close up, drifting a little and barely tilted, in frame i.
Placement CloseUp(int i)
{
    const double t = i / 30.0;
    Placement p;
    p.x = 0.004 * std::sin(1.3 * t);
    p.y = 0.003 * std::sin(0.9 * t);
    p.z = 0.24;
    p.tiltX = 4 * std::sin(1.1 * t);
    p.tiltY = 3 * std::sin(0.7 * t);
    return p;
}

// The page with a code of the format printed in its top left corner.
bool PrintCode(cv::Mat& page, int32_t format, std::string& error)
{
    barcode::CodeImage code;
    if (!barcode::WriteCode(format, kPageCode, 8, 4, &code, &error))
        return false;
    cv::Mat image(code.height, code.width, CV_8UC1, code.pixels.data());
    image.copyTo(page(cv::Rect(12, 12, code.width, code.height)));
    return true;
}

// Frame i of a sequence, as frames/frame-NNN.png.
bool WriteFrames(const std::filesystem::path& frames, const std::vector<std::pair<cv::Mat, Placement>>& pages,
                 const cv::Mat& background, const CameraIntrinsics& k, int i, std::string& error)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", i);
    if (cv::imwrite((frames / name).string(), RenderFrame(background, pages, k, {}, i)))
        return true;
    error = "cannot write " + (frames / name).string();
    return false;
}

constexpr int kCameraVideoFrames = 180;
const cv::Size kCameraVideoSize(640, 480);

bool WriteCameraVideo(const std::filesystem::path& path, const cv::Mat& page, std::string& error)
{
    cv::VideoWriter video(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, kCameraVideoSize);
    if (!video.isOpened())
    {
        error = "cannot write " + path.string();
        return false;
    }
    const CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kCameraVideoSize.width, kCameraVideoSize.height);
    const cv::Mat background = MakeBackground(kBackgroundSeed, kCameraVideoSize);
    for (int i = 0; i < kCameraVideoFrames; ++i)
        video.write(RenderFrame(background, {{page, HeldByHand(i)}}, k, {.noiseSigma = 2}, i));
    return true;
}

// The coded page's data set and frames, and the same frames with a QR code.
bool WriteCodedPages(const std::filesystem::path& folder, const cv::Mat& background, const CameraIntrinsics& k,
                     std::string& error)
{
    cv::Mat dataMatrixPage = MakePage(kPageSeed), qrPage = MakePage(kPageSeed);
    if (!PrintCode(dataMatrixPage, barcode::kFormatDataMatrix, error) || !PrintCode(qrPage, barcode::kFormatQrCode, error))
        return false;
    std::filesystem::create_directories(folder / "coded" / "frames");
    std::filesystem::create_directories(folder / "qr" / "frames");
    if (!WriteDataSetFiles((folder / "coded" / "page.xml").string(), {MakeTargetRecord("page", dataMatrixPage)},
                           &error))
        return false;
    std::ofstream truth(folder / "coded" / "truth.txt");
    for (int i = 0; i < kCodedFrameCount; ++i)
    {
        truth << i << " 1";
        for (const cv::Point2f& corner : TrueCorners(CloseUp(i), k))
            truth << ' ' << corner.x << ' ' << corner.y;
        truth << '\n';
    }
    if (!truth)
    {
        error = "cannot write " + (folder / "coded" / "truth.txt").string();
        return false;
    }
    for (int i = 0; i < kCodedFrameCount; ++i)
        if (!WriteFrames(folder / "coded" / "frames", {{dataMatrixPage, CloseUp(i)}}, background, k, i,
                         error) ||
            !WriteFrames(folder / "qr" / "frames", {{qrPage, CloseUp(i)}}, background, k, i, error))
            return false;
    return WriteCameraVideo(folder / "coded" / "camera-640.avi", dataMatrixPage, error);
}

// One frame of the code at 3 pixels a module in a corner of the view, into folder/frame-000.png.
bool WriteCornerShot(const std::filesystem::path& folder, barcode::testing::CodeShot shot, std::string& error)
{
    shot.text = kPageCode;
    shot.modulePixels = 3;
    shot.tiltDegrees = 15;
    shot.blurSigma = 0.5;
    std::filesystem::create_directories(folder);
    const cv::Mat frame = barcode::testing::ShootCode(shot);
    if (!frame.empty() && cv::imwrite((folder / "frame-000.png").string(), frame))
        return true;
    error = "cannot write " + (folder / "frame-000.png").string();
    return false;
}

bool WriteCornerShots(const std::filesystem::path& folder, std::string& error)
{
    using barcode::testing::Corner;
    const std::pair<Corner, const char*> corners[] = {{Corner::kTopLeft, "top-left"},
                                                      {Corner::kTopRight, "top-right"},
                                                      {Corner::kBottomRight, "bottom-right"},
                                                      {Corner::kBottomLeft, "bottom-left"}};
    int seed = 1;
    for (const auto& [corner, name] : corners)
    {
        for (int turns = 0; turns < 4; ++turns)
        {
            const std::string shotName = std::string(name) + "-" + std::to_string(turns * 90);
            if (!WriteCornerShot(folder / shotName, {.corner = corner, .quarterTurns = turns, .seed = seed++}, error))
                return false;
        }
    }
    return WriteCornerShot(folder / "qr", {.format = barcode::kFormatQrCode, .corner = Corner::kBottomRight, .seed = seed},
                           error);
}

bool WriteFixture(const std::filesystem::path& folder, std::string& error)
{
    const cv::Mat page = MakePage(kPageSeed);
    if (!WriteDataSetFiles((folder / "page.xml").string(), {MakeTargetRecord("page", page)}, &error))
        return false;
    const std::filesystem::path frames = folder / "frames";
    std::filesystem::create_directories(frames);
    std::ofstream truth(folder / "truth.txt");
    const CameraIntrinsics k = CameraIntrinsics::ForFrameSize(kFrameSize.width, kFrameSize.height);
    const cv::Mat background = MakeBackground(kBackgroundSeed, kFrameSize);
    for (int i = 0; i < kFrameCount; ++i)
    {
        const bool shown = i >= kFirstPageFrame && i <= kLastPageFrame;
        std::vector<std::pair<cv::Mat, Placement>> pages;
        truth << i << ' ' << (shown ? 1 : 0);
        if (shown)
        {
            pages.push_back({page, PageMotion(i)});
            for (const cv::Point2f& corner : TrueCorners(PageMotion(i), k))
                truth << ' ' << corner.x << ' ' << corner.y;
        }
        truth << '\n';
        if (!WriteFrames(frames, pages, background, k, i, error))
            return false;
    }
    if (!truth)
    {
        error = "cannot write " + (folder / "truth.txt").string();
        return false;
    }
    return WriteCodedPages(folder, background, k, error) && WriteCornerShots(folder / "corners", error);
}
}  // namespace

// The one argument is the output folder; "--help" prints the usage, and
// any other argument that begins with "-" is refused before anything is made.
int main(int argc, char** argv)
{
    const char* usage = "usage: kyvex-page-fixture <output folder>\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0')
    {
        if (argc == 2)
            std::fprintf(stderr, "kyvex-page-fixture: unknown option: %s\n", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    std::error_code made;
    std::filesystem::create_directories(argv[1], made);
    std::string error;
    if (made || !WriteFixture(argv[1], error))
    {
        std::fprintf(stderr, "kyvex-page-fixture: %s\n", made ? made.message().c_str() : error.c_str());
        return 1;
    }
    return 0;
}
