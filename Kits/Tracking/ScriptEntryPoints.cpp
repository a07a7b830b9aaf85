/*
 * Turns plain C calls into calls on the AR camera and the object tracker. One process-wide record
 * holds the frame path, the running camera, the data sets by id, and which frame went last into
 * which texture. The path has to be set before the camera starts; each update then moves the
 * camera on, and the image, intrinsics and texture calls read the frame it left. Data set calls
 * first turn their id into a pointer and do not ask for a camera.
 */
#include "Kits/Tracking/ScriptEntryPoints.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Kits/Tracking/ARCamera.h"
#include "Kits/Tracking/Camera/FrameSource.h"
#include "Kits/Tracking/Camera/FrameTexture.h"
#include "Kits/Tracking/TrackerManager.h"
#include "Kits/Tracking/TrackingLog.h"

namespace
{
using namespace tracking;

constexpr double kImageFolderFramesPerSecond = 30;

// The data set pointers belong to the tracker and are not deleted here. An entry has to go once
// the tracker has destroyed its data set, or Find would hand out a dangling pointer.
struct ScriptSide
{
    std::string cameraFrames;
    std::unique_ptr<ARCamera> camera;
    unsigned writtenTexture = 0;   // the texture the camera's frame was last written into
    long long writtenFrame = 0;    // and which frame of the camera's that was (0: none)
    std::map<int, DataSet*> dataSets;  // by id, in creation order
    // Only counts up. The map sorts by key, so growing ids are what makes its order the creation
    // order.
    int nextDataSet = 1;
};

// Built on the first call, so it does not depend on the order in which globals of other files are
// constructed.
ScriptSide& Side()
{
    static ScriptSide side;
    return side;
}

ObjectTracker& Tracker()
{
    return TrackerManager::Instance().GetObjectTracker();
}

// Null for an id that is not in the map; callers test for it. It uses find, not operator[], which
// would add a null entry that the loops over the map would then dereference.
DataSet* Find(int id)
{
    auto found = Side().dataSets.find(id);
    return found == Side().dataSets.end() ? nullptr : found->second;
}

// Null unless the camera started through these calls runs, even when an ARCamera started elsewhere
// has made a device.
CameraDevice* Camera()
{
    return Side().camera ? CameraDevice::Instance() : nullptr;
}

std::unique_ptr<FrameSource> OpenCameraFrames(const std::string& path)
{
    // The overload with an error code does not throw. A path that does not exist gives false here
    // and goes on to the video opener, which answers null.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return OpenImageFolder(path, kImageFolderFramesPerSecond);
    return OpenVideoFile(path);
}

// Answers the bytes an image of width x height takes at that many a pixel,
// or 0 when the caller's count cannot hold it (int-sized buffers only).
int BufferSize(int width, int height, int bytesPerPixel)
{
    // Widened before multiplying: 40000 x 20000 x 4 is 3,200,000,000, past an int, and answers 0,
    // while 640 x 480 x 4 answers 1,228,800. A zero width or height answers 0 too.
    const long long size = static_cast<long long>(width) * height * bytesPerPixel;
    return size > 0 && size <= INT32_MAX ? static_cast<int>(size) : 0;
}
}  // namespace

extern "C"
{
void KyvexTrackingSetCameraFrames(const char* path)
{
    // The string keeps its own copy, and null is turned into empty because a std::string cannot be
    // built from null.
    Side().cameraFrames = path ? path : "";
}

int KyvexTrackingIsReady(void)
{
    return ARCamera::IsReady() ? 1 : 0;
}

int KyvexTrackingStartCamera(void)
{
    ScriptSide& side = Side();
    // A running camera keeps its frames even when another path was set meanwhile; that path counts
    // from the next start after a stop.
    if (side.camera)
        return 1;
    if (side.cameraFrames.empty())
    {
        Log(LogLevel::kError, "AR camera: no camera frames were given");
        return 0;
    }
    std::unique_ptr<FrameSource> source = OpenCameraFrames(side.cameraFrames);
    if (!source)
        return 0;
    // Kept in a local until it has started, so a failed start leaves side.camera null, which the
    // other calls read as no camera.
    auto camera = std::make_unique<ARCamera>();
    if (!camera->Start(std::move(source), FramePacing::kOnePerTick))
        return 0;
    side.camera = std::move(camera);
    // A new device counts its frames from the start again, so an old number could match a new
    // frame and hold back its first write.
    side.writtenFrame = 0;
    return 1;
}

void KyvexTrackingStopCamera(void)
{
    Side().camera.reset();
    Side().writtenFrame = 0;
}

int KyvexTrackingIsCameraRunning(void)
{
    return Side().camera ? 1 : 0;
}

int KyvexTrackingUpdate(void)
{
    ScriptSide& side = Side();
    if (!side.camera)
        return 0;
    // At the source's end the update still runs on the held frame, so only the count tells a new
    // one: 3 before and 3 after answers 0.
    const long long framesBefore = CameraDevice::Instance()->GetFrameCount();
    side.camera->Update();
    return CameraDevice::Instance()->GetFrameCount() != framesBefore ? 1 : 0;
}

int KyvexTrackingCameraSetFlashTorchMode(int on)
{
    CameraDevice* camera = Camera();
    return camera && camera->SetFlashTorchMode(on != 0) ? 1 : 0;
}

int KyvexTrackingCameraGetFlashTorchMode(void)
{
    CameraDevice* camera = Camera();
    return camera && camera->GetFlashTorchMode() ? 1 : 0;
}

int KyvexTrackingCameraSetFocusMode(int mode)
{
    CameraDevice* camera = Camera();
    return camera && camera->SetFocusMode(mode) ? 1 : 0;
}

int KyvexTrackingCameraGetFocusMode(void)
{
    CameraDevice* camera = Camera();
    return camera ? camera->GetFocusMode() : 0;
}

int KyvexTrackingCameraSetFrameFormat(int format, int enabled)
{
    CameraDevice* camera = Camera();
    return camera && camera->SetFrameFormat(format, enabled != 0) ? 1 : 0;
}

int KyvexTrackingCameraIsFrameFormatEnabled(int format)
{
    CameraDevice* camera = Camera();
    return camera && camera->IsFrameFormatEnabled(format) ? 1 : 0;
}

int KyvexTrackingCameraGetIntrinsics(KyvexCameraIntrinsics* intrinsics)
{
    CameraDevice* camera = Camera();
    // The width stays 0 until the first frame has arrived. The caller's struct is left untouched
    // when this answers 0.
    if (!camera || !intrinsics || camera->GetIntrinsics().width <= 0)
        return 0;
    const CameraIntrinsics k = camera->GetIntrinsics();
    *intrinsics = {k.width, k.height, k.fx, k.fy, k.cx, k.cy};
    return 1;
}

int KyvexTrackingCameraGetImage(int format, uint8_t* pixels, int capacity, int* width, int* height)
{
    CameraDevice* camera = Camera();
    std::unique_ptr<Image> image = camera ? camera->GetCameraImage(format) : nullptr;
    const int size = image ? BufferSize(image->width, image->height, 3) : 0;
    if (size == 0)
        return 0;
    if (width)
        *width = image->width;
    if (height)
        *height = image->height;
    // Too small a buffer gets nothing, not a part, but the size and byte count are still answered.
    // A caller can ask with null pixels, allocate and call again.
    if (pixels && capacity >= size)
        std::memcpy(pixels, image->pixels.data(), size_t(size));
    return size;
}

int KyvexTrackingCameraCopyFrameRgba(uint8_t* pixels, int capacity, int* width, int* height)
{
    CameraDevice* camera = Camera();
    if (!camera)
        return 0;
    const Image& frame = camera->CurrentFrame();
    const int count = frame.pixels.empty() ? 0 : BufferSize(frame.width, frame.height, 1);
    // The count is in pixels, but the RGBA bytes must fit an int as well: 30000 x 20000 is
    // 600,000,000 pixels, yet 2,400,000,000 bytes, so it is refused.
    if (count == 0 || BufferSize(frame.width, frame.height, 4) == 0)
        return 0;
    if (width)
        *width = frame.width;
    if (height)
        *height = frame.height;
    if (!pixels || capacity < count)
        return count;
    const uint8_t* in = frame.pixels.data();
    for (int i = 0; i < count; ++i, in += 3, pixels += 4)
    {
        pixels[0] = in[0];
        pixels[1] = in[1];
        pixels[2] = in[2];
        pixels[3] = 255;
    }
    return count;
}

int KyvexTrackingCameraWriteFrameToTexture(unsigned texture)
{
    ScriptSide& side = Side();
    CameraDevice* camera = Camera();
    if (!camera || camera->CurrentFrame().pixels.empty())
        return 0;
    // Both must match: the same frame still has to be written when the caller names another
    // texture.
    if (side.writtenTexture == texture && side.writtenFrame == camera->GetFrameCount())
        return 0;
    if (!WriteFrameToTexture(camera->CurrentFrame(), texture))
        return -1;
    // Noted only after a write that worked, so a failed one is tried again at the next call.
    side.writtenTexture = texture;
    side.writtenFrame = camera->GetFrameCount();
    return 1;
}

int KyvexTrackingDataSetExists(const char* path, int storageType)
{
    return path && DataSet::Exists(path, storageType) ? 1 : 0;
}

int KyvexTrackingCreateDataSet(void)
{
    ScriptSide& side = Side();
    const int id = side.nextDataSet++;
    side.dataSets[id] = Tracker().CreateDataSet();
    return id;
}

int KyvexTrackingDestroyDataSet(int dataSet)
{
    DataSet* found = Find(dataSet);
    // The tracker decides first. When it refuses, the entry stays and the id goes on working.
    if (!found || !Tracker().DestroyDataSet(found))
        return 0;
    Side().dataSets.erase(dataSet);
    return 1;
}

int KyvexTrackingLoadDataSet(int dataSet, const char* path, int storageType)
{
    DataSet* found = Find(dataSet);
    return found && path && found->Load(path, storageType) ? 1 : 0;
}

int KyvexTrackingActivateDataSet(int dataSet)
{
    DataSet* found = Find(dataSet);
    return found && Tracker().ActivateDataSet(found) ? 1 : 0;
}

int KyvexTrackingDeactivateDataSet(int dataSet)
{
    DataSet* found = Find(dataSet);
    return found && Tracker().DeactivateDataSet(found) ? 1 : 0;
}

int KyvexTrackingIsDataSetActive(int dataSet)
{
    DataSet* found = Find(dataSet);
    return found && found->IsActive() ? 1 : 0;
}

int KyvexTrackingGetDataSets(int activeOnly, int* ids, int capacity)
{
    int count = 0;
    for (const auto& [id, dataSet] : Side().dataSets)
    {
        if (activeOnly && !dataSet->IsActive())
            continue;
        // Counting goes on past the capacity: three data sets with room for two write two ids and
        // answer 3.
        if (ids && count < capacity)
            ids[count] = id;
        ++count;
    }
    return count;
}

int KyvexTrackingGetTrackableState(const char* name, KyvexTrackableState* state)
{
    if (!state)
        return 0;
    *state = {};
    const Trackable* trackable = nullptr;
    // The test for a null trackable makes the first hit stay, though the loop runs on to the end.
    for (const auto& [id, dataSet] : Side().dataSets)
        if (!trackable && name && dataSet->IsActive())
            trackable = dataSet->FindTrackable(name);
    if (!trackable)
        return 0;
    state->status = trackable->GetStatus();
    state->width = trackable->GetWidth();
    state->height = trackable->GetHeight();
    const Pose& pose = trackable->GetPose();
    std::copy(pose.rotation.begin(), pose.rotation.end(), state->rotation);
    std::copy(pose.translation.begin(), pose.translation.end(), state->translation);
    return 1;
}
}
