#include "Kits/Tracking/Tests/Support/SequenceRunner.h"

#include <filesystem>
#include <sstream>

#include "Kits/Tracking/ARCamera.h"
#include "Kits/Tracking/ObjectTracker.h"

namespace tracking::testing
{
std::string SequenceScore::Summary() const
{
    std::ostringstream out;
    out << "precision@5px " << framesWithin5px << "/" << framesWithPage << " = " << Precision() * 100
        << "%, false positives " << falsePositives << ", worst corner error " << worstError << " px";
    return out.str();
}

SequenceScore RunSequence(const std::vector<cv::Mat>& pages, const std::vector<SequenceFrame>& frames)
{
    std::string folder = MakeTempFolder("sequence");
    std::vector<TargetRecord> records;
    for (size_t i = 0; i < pages.size(); ++i)
        records.push_back(MakeTargetRecord("page" + std::to_string(i), pages[i]));
    std::string error;
    WriteDataSetFiles(folder + "/pages.xml", records, &error);

    ObjectTracker tracker;
    DataSet* dataSet = tracker.CreateDataSet();
    dataSet->Load(folder + "/pages.xml", kStorageAbsolute);
    tracker.ActivateDataSet(dataSet);

    std::vector<Image> images;
    for (const SequenceFrame& f : frames)
        images.push_back(ToImage(f.bgr));
    ARCamera camera(tracker);
    camera.Start(std::make_unique<MemoryFrameSource>(std::move(images)), FramePacing::kOnePerTick);

    SequenceScore score;
    for (const SequenceFrame& f : frames)
    {
        camera.Update();
        bool anyFound = false;
        for (size_t i = 0; i < dataSet->GetTrackableCount(); ++i)
            anyFound |= dataSet->GetTrackable(i)->IsFound();
        Trackable* page = dataSet->GetTrackable(0);
        if (!f.pageShown)
        {
            score.falsePositives += anyFound;
            continue;
        }
        ++score.framesWithPage;
        if (!page->IsFound())
            continue;
        double error = CornerError(page->GetImageCorners(), f.truth);
        score.worstError = std::max(score.worstError, error);
        score.framesWithin5px += error <= 5.0;
    }
    camera.Stop();
    tracker.Reset();
    std::filesystem::remove_all(folder);
    return score;
}

std::vector<SequenceFrame> MovingPageSequence(const cv::Mat& page, int n, cv::Size frameSize, const Effects& effects,
                                              double scaleSwing)
{
    CameraIntrinsics k = CameraIntrinsics::ForFrameSize(frameSize.width, frameSize.height);
    cv::Mat background = MakeBackground(7, frameSize);
    std::vector<SequenceFrame> frames;
    for (int i = 0; i < n; ++i)
    {
        Placement p = ModerateMotion(i, scaleSwing);
        SequenceFrame f;
        f.bgr = RenderFrame(background, {{page, p}}, k, effects, i);
        f.pageShown = true;
        f.truth = TrueCorners(p, k);
        frames.push_back(std::move(f));
    }
    return frames;
}
}  // namespace tracking::testing
