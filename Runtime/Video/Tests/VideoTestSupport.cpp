/*
 * Supplies the fakes behind the video tests: a camera host, a log recorder, a graphics device that
 * writes its calls down as text, and the fixture that joins them. FakeCapture fills the hook table
 * with functions that act on the one current fake, and DeliverFrame plays the host handing a frame
 * to the texture. The fake and the recorder are reached through file-level pointers, so one of
 * each can be in use at a time. The classes are registered once for the whole test program.
 */
#include "Runtime/Video/Tests/VideoTestSupport.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// Registers the classes the tests create, before any test runs. Both groups of base classes and
// the two video classes are declared before the registry is initialised, and the class init
// callbacks run last.
class VideoEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterObjectModelClasses();
        RegisterTextureClasses();
        RegisterClassCallbacks(BaseVideoTexture::kClassID, BaseVideoTexture::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(WebCamTexture::kClassID, WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        CallClassInitCallbacks();
    }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

// The hooks are plain function pointers and cannot carry an object, so they find the fake here;
// null while no fake exists.
FakeCapture* gCurrent = nullptr;

// A controller the host was handed; counts the null ones.
CameraCaptureController* Checked(CameraCaptureController* controller)
{
    // A null controller is counted and passed back rather than asserted on, so the hook can answer
    // neutrally and a test can check the count afterwards.
    if (!controller)
        ++gCurrent->callsWithoutController;
    return controller;
}

std::vector<LogRecorder::Entry>* gLogEntries = nullptr;

// Keeps the text up to the first line break, so tests compare the message without its stack trace;
// a text without a break is kept whole.
void RecordLog(const char* text, int, const char*, int, int mode, int instanceID, int, void*)
{
    // The text comes with the stack trace after a line break.
    if (gLogEntries)
        gLogEntries->push_back({std::string(text).substr(0, std::string(text).find('\n')), mode, instanceID});
}

// Swallows console output, so that expected warnings do not clutter the test run.
int QuietConsole(int, const char*, va_list) { return 0; }
} // namespace

// Encodes position and frame in the colour as R, G, B, A: row, frame number, column, opaque. Pixel
// (3, 1) of frame 0 is {1, 0, 3, 255}, so a flipped, shifted or stale picture shows up as wrong
// values. Each value wraps at 256.
std::vector<int> FramePixel(int x, int y, int frameNumber) { return {y & 0xff, frameNumber & 0xff, x & 0xff, 0xff}; }

FakeCapture& FakeCapture::Current() { return *gCurrent; }

FakeCapture::FakeCapture()
{
    gCurrent = this;
    CameraCaptureHooks hooks;
    hooks.enumerateDevices = [](void* userData, void (*device)(void*, const char*, int)) {
        for (const Device& listed : gCurrent->devices)
            device(userData, listed.name.c_str(), listed.front ? 1 : 0);
    };
    hooks.create = [](int index, int width, int height, int fps, void* record) -> CameraCaptureController* {
        if (gCurrent->refuseCreate)
            return nullptr;
        auto controller = std::make_unique<CameraCaptureController>();
        *controller = CameraCaptureController{index, width, height, fps, record};
        // The fake owns each controller through its own allocation, so the pointer handed out
        // stays valid when the list grows.
        gCurrent->controllers.push_back(std::move(controller));
        return gCurrent->controllers.back().get();
    };
    hooks.start = [](CameraCaptureController* controller) {
        if (Checked(controller))
            controller->running = true;
    };
    hooks.pause = [](CameraCaptureController* controller) {
        if (Checked(controller))
            controller->running = false;
    };
    // Unlike a real host, the fake keeps the stopped controller in its list, so a test can still
    // inspect it; only its record is dropped.
    hooks.stop = [](CameraCaptureController* controller) {
        if (!Checked(controller))
            return;
        controller->running = false;
        controller->record = nullptr;  // released: the host forgets the record
        gCurrent->stops.push_back(controller->deviceIndex);
    };
    // Only the width goes through Checked, so one call with a null controller is counted once and
    // not twice.
    hooks.frameSize = [](CameraCaptureController* controller, int* width, int* height) {
        *width = Checked(controller) ? controller->frameWidth : 0;
        *height = controller ? controller->frameHeight : 0;
    };
    hooks.readToMemory = [](CameraCaptureController* controller, void* destination, int width, int height) {
        // Copies nothing before the first frame or when the size is not the latest frame's; the
        // destination then keeps its contents and the read is not counted.
        if (!Checked(controller) || controller->frameNumber < 0 || width != controller->frameWidth ||
            height != controller->frameHeight)
            return;
        ++gCurrent->reads;
        auto* out = static_cast<uint8_t*>(destination);
        for (int row = 0; row < height; ++row)  // bottom row first
            for (int x = 0; x < width; ++x)
            {
                // Memory row 0 is the picture's bottom row: at height 2, row 0 holds y = 1 and row
                // 1 holds y = 0.
                const std::vector<int> rgba = FramePixel(x, height - 1 - row, controller->frameNumber);
                uint8_t* pixel = out + (size_t(row) * width + x) * 4;
                // Stored as B, G, R, A, so {1, 0, 3, 255} is written as the bytes 3, 0, 1, 255.
                pixel[0] = uint8_t(rgba[2]), pixel[1] = uint8_t(rgba[1]), pixel[2] = uint8_t(rgba[0]), pixel[3] = 0xff;
            }
    };
    hooks.videoRotationDeg = [](CameraCaptureController* controller) {
        // -1 is no possible rotation, so an answer given without a controller cannot pass for a
        // real one.
        return Checked(controller) ? controller->rotation : -1;
    };
    hooks.isVerticallyMirrored = [](CameraCaptureController* controller) {
        return Checked(controller) && controller->mirrored;
    };
    hooks.hostRenderingAPI = [] { return gCurrent->hostAPI; };
    SetCameraCaptureHooks(hooks);
}

FakeCapture::~FakeCapture()
{
    // The empty table goes in before the pointer is cleared, so no installed hook can reach a fake
    // that is gone.
    SetCameraCaptureHooks(CameraCaptureHooks());
    gCurrent = nullptr;
}

void FakeCapture::DeliverFrame(CameraCaptureController& controller, int width, int height, intptr_t nativeTexture)
{
    // A failed assertion returns from here, so a stopped capture neither advances its frame number
    // nor reaches the texture.
    ASSERT_TRUE(controller.running) << "a frame of a capture that does not run";
    controller.frameWidth = width;
    controller.frameHeight = height;
    // Size and number are updated before the callback, so hooks called from inside it already
    // describe the new frame.
    ++controller.frameNumber;
    WebCamTexture::OnCapturedFrame(nativeTexture, controller.record);
}

LogRecorder::LogRecorder()
{
    gLogEntries = &entries;
    SetPostLogCallback(RecordLog);
    SetConsolePrintfHook(QuietConsole);
}

LogRecorder::~LogRecorder()
{
    // The callbacks are detached before the pointer is cleared, the reverse of the order in the
    // constructor.
    SetPostLogCallback(nullptr);
    SetConsolePrintfHook(nullptr);
    gLogEntries = nullptr;
}

std::vector<std::string> LogRecorder::Texts() const
{
    std::vector<std::string> texts;
    for (const Entry& entry : entries)
        texts.push_back(entry.text);
    return texts;
}

void RecordingVideoDevice::SetTextures(ShaderStage stage, int count, const TextureBinding* bindings)
{
    // The base call still runs; the bindings are added to the same list as uploads and deletions,
    // so tests can compare the order of different kinds of call.
    TestGfxDevice::SetTextures(stage, count, bindings);
    for (int i = 0; i < count; ++i)
        calls.push_back(FormatString("bind stage %d unit %d id %d", int(stage), bindings[i].textureUnit,
                                     int(bindings[i].textureID)));
}

void RecordingVideoDevice::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                            bool hasMipMaps, int colorSpace, float mipBias)
{
    params.push_back({texture, dimension, filter, wrap, anisoLevel, hasMipMaps, colorSpace, mipBias});
    calls.push_back(FormatString("params %d", int(texture)));
}

void RecordingVideoDevice::UploadTexture2D(TextureID texture, int, const uint8_t*, size_t dataSize, int width,
                                           int height, int format, int mipCount, uint32_t, int)
{
    calls.push_back(FormatString("upload %d %dx%d format %d mips %d bytes %zu", int(texture), width, height, format,
                                 mipCount, dataSize));
}

void RecordingVideoDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mip,
                                                  int x, int y, int width, int height, int format, int)
{
    // The first byte shows which pixels were sent, not just how many; -1 marks an empty upload.
    calls.push_back(FormatString("sub-upload %d mip %d at %d,%d %dx%d format %d bytes %zu first %d", int(texture),
                                 mip, x, y, width, height, format, dataSize, dataSize ? data[0] : -1));
}

void RecordingVideoDevice::DeleteTexture(TextureID texture)
{
    calls.push_back(FormatString("delete %d", int(texture)));
    UnregisterNativeTexture(texture);
}

void VideoTest::SetUp() { SetGfxDevice(&device); }

void VideoTest::TearDown()
{
    // Objects are destroyed while the recording device is still installed, so their device
    // textures are deleted through it.
    for (int id : m_Objects)
        DestroyObjectByInstanceID(id);
    m_Objects.clear();
    SetGfxDevice(nullptr);
}

WebCamTexture& VideoTest::NewWebCam(const std::string& deviceName, int width, int height, float fps)
{
    WebCamTexture& texture = New<WebCamTexture>();
    texture.AwakeAfterLoad(4);
    // An empty name picks the default device, so a test names one only when the choice matters.
    texture.SetDeviceName(deviceName.empty() ? texture.DefaultDeviceName() : deviceName);
    texture.SetRequestedWidth(width);
    texture.SetRequestedHeight(height);
    texture.SetRequestedFPS(fps);
    return texture;
}

void VideoTest::Destroy(Object& object)
{
    // The ID is read first, since the reference is dead after destruction, and it is dropped from
    // the list so that TearDown does not destroy the object again.
    const int id = object.GetInstanceID();
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), id), m_Objects.end());
    DestroyObjectByInstanceID(id);
}
