/*
 * Brings up and takes down what one GUI pixel test needs, and reads the drawn target back in GUI
 * coordinates. SetUp installs the shader services, then the property sheet and a screen manager of
 * the target's size, then registers the two clip shaders before asking for the materials over
 * them; TearDown clears these globals again and restores the saved service hooks last. Tests draw
 * between the two, then read one pixel through GUIPixel or the whole target through CaptureTarget,
 * both of which turn GL's bottom-up rows round.
 */
#include "Runtime/IMGUI/Tests/Pixels/GUIPixelsTestSupport.h"

#include <cstring>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestHost.h"
#include "Runtime/IMGUI/GUIResources.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
const int kClipShaderResource = 9000;      // "Internal-GUITextureClip.shader"
const int kClipTextShaderResource = 9001;  // "Internal-GUITextureClipText.shader"
const int kPointFilter = 0;
const int kClampWrap = 1;

class TargetScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kGUITargetSize; }
    int GetHeight() const override { return kGUITargetSize; }
};
}

void GUIPixels::SetUp()
{
    CameraSceneTest::SetUp();
    // Copied before the next call installs the device services, so that TearDown can hand back the
    // hooks that were in place before this test.
    m_SavedHooks = GetShaderServiceHooks();
    InstallShaderDeviceServices();
    Quillform::InitializeQuillform();
    InitializeGlobalPropertySheet();
    // The factory has to be set before InitScreenManager runs; TearDown goes the other way,
    // releasing the screen before it takes the factory away.
    SetScreenManagerFactory([]() -> ScreenManager* { return new TargetScreen; });
    InitScreenManager();
    Device().InvalidateState();
    RegisterBuiltinShader("Internal-GUITextureClip.shader", kClipShaderResource);
    RegisterBuiltinShader("Internal-GUITextureClipText.shader", kClipTextShaderResource);
    // Made again by each test: the shaders they use are too.
    m_Material = GetClipMaterial();
    Track(*m_Material);
    m_TextMaterial = GetClipTextMaterial();
    Track(*m_TextMaterial);
    // Made again by each test: the global sheet it binds itself into is too.
    Track(*GetGUIClipTexture());
    ClearTarget();
    state.currentEvent->type = InputEvent::kRepaint;
    state.clipState.Begin(*state.currentEvent);
}

void GUIPixels::TearDown()
{
    CameraSceneTest::TearDown();
    GetBuiltinResourceManager().Clear();
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
    Shader::ProcessQueuedShaders();
    CleanupGlobalPropertySheet();
    SetShaderServiceHooks(m_SavedHooks);
}

// The identifier only picks the shader's source text; the resource is entered by name and tied to
// the instance ID. An unsupported shader fails the assertion, which returns before anything is
// registered.
void GUIPixels::RegisterBuiltinShader(const char* name, int64_t localIdentifier)
{
    auto* shader = static_cast<Shader*>(Object::CreateByClassID(Shader::kClassID, 0, kMemBaseObject));
    Track(*shader);
    shader->SetScriptText(BuiltinShaderText(localIdentifier));
    ASSERT_TRUE(shader->IsSupported()) << name;
    GetBuiltinResourceManager().RegisterResource(name, Shader::kClassID, shader->GetInstanceID());
}

Texture2D* GUIPixels::NewTexture(int width, int height, uint32_t (*color)(int x, int y))
{
    Texture2D* texture = CreateGUITexture(
        "pixels", width, height, kTexFormatRGBA32,
        [color](uint8_t* pixel, int x, int y, int, int) {
            const uint32_t rgba = color(x, y);
            std::memcpy(pixel, &rgba, 4);
        },
        0, false);
    // Point filtering keeps neighbouring texels from mixing when a texture is stretched, so tests
    // can compare exact colours.
    texture->SetFilterMode(kPointFilter);
    texture->SetWrapMode(kClampWrap);
    texture->ApplySettings();
    Track(*texture);
    return texture;
}

void GUIPixels::ClearTarget()
{
    const float black[4] = {0, 0, 0, 1};
    Device().Clear(7, black, 1.0f, 0);
}

uint32_t GUIPixels::GUIPixel(int x, int y)
{
    // With a target of 128, GUI row 0 is GL row 127 and GUI row 127 is GL row 0.
    return ReadPixel(x, kGUITargetSize - 1 - y);
}

GUIPixels::Capture GUIPixels::CaptureTarget()
{
    std::vector<uint32_t> gl(size_t(kGUITargetSize) * kGUITargetSize);
    Device().GetFramebufferCache().ApplyTargets();
    Device().CaptureScreenshot(0, 0, kGUITargetSize, kGUITargetSize, reinterpret_cast<uint8_t*>(gl.data()));
    Capture capture;
    capture.pixels.resize(gl.size());
    for (int y = 0; y < kGUITargetSize; ++y)
        std::memcpy(&capture.pixels[size_t(y) * kGUITargetSize], &gl[size_t(kGUITargetSize - 1 - y) * kGUITargetSize],
                    kGUITargetSize * sizeof(uint32_t));
    return capture;
}
