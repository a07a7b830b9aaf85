#pragma once
// The GUI pixel tests' fixture: the OpenGL ES 3 device over Mesa with a
// square target, the sample data folder's built-in GUI shaders entered under
// their built-in names, the GUI materials over them, the global property
// sheet, a repaint clip stack begun over the target, and the target cleared
// to black. Pixels are read in GUI coordinates (y down, origin top left).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Tests/CameraSceneTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/ShaderServices.h"
#include "Runtime/IMGUI/GUIState.h"

class Texture2D;
namespace Kyvex
{
class Material;
}

constexpr int kGUITargetSize = 128;

class GUIPixels : public CameraSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader of the sample's built-in resources, entered under its built-in name.
    void RegisterBuiltinShader(const char* name, int64_t localIdentifier);
    // A point-filtered RGBA texture whose pixel (x, y) is color(x, y) (rows from y = 0 up).
    Texture2D* NewTexture(int width, int height, uint32_t (*color)(int x, int y));
    void ClearTarget();
    // The pixel at GUI position (x, y): the GUI's y points down, GL's up.
    static uint32_t GUIPixel(int x, int y);

    // The whole target in GUI coordinates.
    struct Capture
    {
        std::vector<uint32_t> pixels;  // row y = 0 (top) first
        uint32_t At(int x, int y) const { return pixels[size_t(y) * kGUITargetSize + size_t(x)]; }
    };
    static Capture CaptureTarget();

    GUIControlState controls;
    GUIState state{controls};
    Kyvex::Material* m_Material = nullptr;
    Kyvex::Material* m_TextMaterial = nullptr;

private:
    ShaderServiceHooks m_SavedHooks;
};

// The red, green and blue bytes of a pixel (alpha dropped).
constexpr uint32_t RGB(uint32_t pixel)
{
    return pixel & 0x00FFFFFFu;
}
