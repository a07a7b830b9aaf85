// Scripts drawing on the OpenGL ES device over Mesa: a behaviour's
// OnPostRender sets a material pass and draws a GL.QUADS rectangle, the
// frame is saved as a PNG, and the file shows the rectangle's colour where
// it was drawn and the clear colour around it (GraphicsBindingScripts.cs).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/Image/PngDecoder.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
constexpr float kBlack[4] = {0, 0, 0, 1};

// A shader whose one pass draws its vertices in the material's _Color.
const char* const kTintedShader =
    "Shader \"Script/Tinted\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Cull Off ZTest "
    "Always ZWrite Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3\n#ifdef VERTEX\n#version 300 es\nuniform highp "
    "mat4 glstate_matrix_mvp;\nin highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
    "}\n#endif\n#ifdef FRAGMENT\n#version 300 es\nuniform lowp vec4 _Color;\nout lowp vec4 c;\nvoid main() { c = _Color; "
    "}\n#endif\n\" } } Program \"fp\" { SubProgram \"gles3\" { \"!!GLES3\" } } } } }";

// Each test gets its own shader system on the shared device and a cleared back buffer. TearDown
// removes the objects first and the shader services after them.
class ScriptDrawingMesaTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Kyvex::Material::kClassID, &Kyvex::Material::RegisterClass},
                             {Shader::kClassID, &Shader::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        // The check comes before any setup. The framework runs TearDown even for a skipped test,
        // so TearDown repeats the same condition to avoid undoing what was never set up.
        if (GetDeviceTestContext().level < kGfxLevelES3)
            GTEST_SKIP() << "the test shader is a GLES3 program";
        MonoBehaviourTest::SetUp();
        // Must be read before the next call installs the device's own hooks, or there would be
        // nothing left to restore.
        m_SavedHooks = GetShaderServiceHooks();
        InstallShaderDeviceServices();
        Quillform::InitializeQuillform();
        InitializeGlobalPropertySheet();
        SetShaderAssetServices({});
        Matrix4x4f identity;
        identity.SetIdentity();
        // Device state carries over from one test to the next, so the world matrix, the viewport
        // and the contents of the buffer are all set to known values. Pixels the quad leaves alone
        // then stay black.
        Device().SetWorldMatrix(identity);
        Device().SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
        Device().Clear(7, kBlack, 1.0f, 0);
    }

    void TearDown() override
    {
        if (GetDeviceTestContext().level < kGfxLevelES3)
            return;
        DestroyMade();
        // Materials go before shaders because a material refers to its shader. The game objects
        // made by the test have gone already, and the class-wide cleanup below waits until no
        // object is left.
        for (int classID : {Kyvex::Material::kClassID, Shader::kClassID})
        {
            std::vector<Object*> objects;
            Object::FindObjectsOfType(classID, objects, false);
            for (Object* object : objects)
                DestroyObjectByInstanceID(object->GetInstanceID());
        }
        Kyvex::Material::CleanupClass();
        Shader::ProcessQueuedShaders();
        Shader::CleanupShaders();
        CleanupGlobalPropertySheet();
        // Keywords are global, so any that were switched on would otherwise choose shader variants
        // in the next test.
        GetGlobalShaderState().keywords.Reset();
        SetShaderServiceHooks(m_SavedHooks);
        MonoBehaviourTest::TearDown();
    }

    // The back buffer as a PNG file, read back into RGBA pixels.
    static std::vector<uint32_t> SaveAndReloadFrame(const std::string& path)
    {
        std::vector<uint32_t> frame(kBackBufferSize * kBackBufferSize);
        // Row y is stored at y * kBackBufferSize, the same formula the test uses on the reloaded
        // pixels, so coordinates mean the same before and after the file.
        for (int y = 0; y < kBackBufferSize; ++y)
            for (int x = 0; x < kBackBufferSize; ++x)
                frame[size_t(y * kBackBufferSize + x)] = ReadPixel(x, y);
        std::vector<uint8_t> png;
        EXPECT_TRUE(EncodeImageToPNG(ImageRef(kBackBufferSize, kBackBufferSize, kBackBufferSize * 4, kTexFormatRGBA32,
                                              frame.data()),
                                     png));
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before it is opened for reading below.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

        std::ifstream file(path, std::ios::binary);
        // The extra parentheses around the first argument keep this from being read as a function
        // declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        PngDecoder decoder;
        decoder.SetMemorySource(bytes.data(), uint32_t(bytes.size()));  // reads the header
        // The size comes from the file's header, not from the frame that was written, so a wrong
        // size shows up in the caller's check. An error or an empty image skips the decoding.
        std::vector<uint32_t> saved(size_t(decoder.GetWidth() * decoder.GetHeight()));
        if (!decoder.HasError() && !saved.empty())
            decoder.Decode(reinterpret_cast<uint8_t*>(saved.data()), decoder.GetWidth() * 4, 0, kTexFormatRGBA32);
        EXPECT_FALSE(decoder.HasError());
        return saved;
    }

private:
    ShaderServiceHooks m_SavedHooks;
};

TEST_F(ScriptDrawingMesaTest, APostRenderQuadThroughAMaterialPassShowsInTheSavedFrame)
{
    CallStatic("QuadPainter", "Use", {ScriptingStringNew(kTintedShader)});
    MonoBehaviour& painter = NewBehaviour("QuadPainter", &NewGameObject(true));
    // What a camera does for its behaviours after rendering.
    painter.InvokeMethodOrCoroutineChecked(painter.FindMessageMethod("OnPostRender"), nullptr);
    EXPECT_EQ(CallStaticForString("QuadPainter", "PassSet"), "True");

    const std::string path = testing::TempDir() + "kyvex-script-quad.png";
    const std::vector<uint32_t> saved = SaveAndReloadFrame(path);
    // The file is removed before the checks, so a failing one does not leave it behind.
    std::remove(path.c_str());
    // The lookups below index without a bounds check, so a wrong size has to end the test here.
    ASSERT_EQ(saved.size(), size_t(kBackBufferSize * kBackBufferSize));
    // The expected colour 51,102,204 is 0.2, 0.4 and 0.8 of 255. The samples include the corners
    // of the rectangle, which would catch an edge that is off by one pixel.
    auto at = [&](int x, int y) { return saved[size_t(y * kBackBufferSize + x)]; };
    // The rectangle covers 4..11 on both axes (the middle half of 16).
    for (auto [x, y] : {std::pair{8, 8}, std::pair{4, 4}, std::pair{11, 11}, std::pair{4, 11}})
        EXPECT_EQ(at(x, y), Rgba(51, 102, 204)) << x << "," << y;
    // The columns 3 and 12 lie one pixel outside 4..11, so a rectangle that is too wide on either
    // side fails here.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 8}, std::pair{12, 8}, std::pair{8, 15}})
        EXPECT_EQ(at(x, y), Rgba(0, 0, 0)) << x << "," << y;
}
} // namespace
