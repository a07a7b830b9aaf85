#include <fstream>

#include "Runtime/Camera/Tests/Pixels/CameraPixelsFixture.h"
#include "Runtime/Image/ImagePNG.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Tests/Support/ProbeGrid.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Tools/DataBuilder/Testing/BuiltinResources.h"

namespace
{
// The object's probe lighting, its constant and linear terms, in the
// direction of the normal: what a probe-lit base pass adds. One pass per
// light mode given.
std::string ProbeLitShader(std::initializer_list<const char*> lightModes = {"ForwardBase"})
{
    std::string program = Program("highp vec3 n = normalize(mat3(_Object2World) * _glesNormal); "
                                  "highp vec4 n1 = vec4(n, 1.0); "
                                  "v = vec4(dot(kyvex_SHAr, n1), dot(kyvex_SHAg, n1), dot(kyvex_SHAb, n1), 1.0);",
                                  "c = v;");
    // The probe constants the device sets per object.
    const std::string declarations = "uniform highp vec4 kyvex_SHAr;\nuniform highp vec4 kyvex_SHAg;\n"
                                     "uniform highp vec4 kyvex_SHAb;\n";
    program.insert(program.find("in highp vec4 _glesVertex;"), declarations);
    std::string passes;
    for (const char* mode : lightModes)
        passes += "Pass { Tags { \"LightMode\" = \"" + std::string(mode) + "\" } " + program + " } ";
    return "Shader \"Test/ProbeLit\" { " + kColorProperty + "SubShader { " + passes + "} }";
}

class LightProbesPixels : public CameraPixels
{
protected:
    void TearDown() override
    {
        GetLightmapSettings().lightProbes.SetInstanceID(0);
        if (m_Probes != nullptr)
            DestroyObjectByInstanceID(m_Probes->GetInstanceID());
        CameraPixels::TearDown();
    }
    // A 2 x 2 x 2 cell of probes around the origin: the four at x = -2 lit
    // red from the left, the four at x = +2 blue from the right.
    void RedAndBlueProbes()
    {
        m_Probes = static_cast<LightProbes*>(Object::CreateByClassID(LightProbes::kClassID, 0, kMemBaseObject));
        LightProbeData data = MakeProbeGrid(2, 2, 2, 4.0f, Vector3f(-2, -2, -2));
        dynamic_array<SphericalHarmonicsL2> baked;
        for (const Vector3f& p : data.positions)
        {
            SphericalHarmonicsL2 sh;
            if (p.x < 0.0f)
                sh.AddDirectionalLight(Vector3f(-1, 0, 0), ColorRGBAf(1, 0, 0, 1));
            else
                sh.AddDirectionalLight(Vector3f(1, 0, 0), ColorRGBAf(0, 0, 1, 1));
            baked.push_back(sh);
        }
        ASSERT_TRUE(m_Probes->SetData(std::move(data), std::move(baked)));
        GetLightmapSettings().lightProbes.SetInstanceID(m_Probes->GetInstanceID());
    }
    LightProbes* m_Probes = nullptr;
};

TEST_F(LightProbesPixels, ASphereBetweenRedAndBlueProbesIsRedderOnTheRedSide)
{
    RedAndBlueProbes();
    NewSolidCamera("camera", 0, kBackground);
    Kyvex::Material& material = NewMaterial(ProbeLitShader(), ColorRGBAf(1, 1, 1, 1));
    MeshRenderer& sphere = NewObject("sphere", *m_Sphere, material, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    ASSERT_EQ(sphere.GetLightProbeUsage(), 1);
    RenderFrame();

    // The presented frame as a PNG beside the test.
    std::vector<uint8_t> png;
    ImageRef image(kCameraPixelsSize, kCameraPixelsSize, kCameraPixelsSize * 4, kTexFormatRGBA32, m_Pixels.data());
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    std::ofstream("light-probes-frame.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                     std::streamsize(png.size()));

    const float unit = 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    auto at = [&](float x, float y) { return Pixel(int(128 + x * unit), int(128 + y * unit)); };
    const uint32_t left = at(-0.8f, 0), right = at(0.8f, 0);
    EXPECT_FALSE(IsBackground(left));
    EXPECT_FALSE(IsBackground(right));
    EXPECT_GT(Channel(left, 0), Channel(left, 2) + 40) << std::hex << left;   // the red side
    EXPECT_GT(Channel(right, 2), Channel(right, 0) + 40) << std::hex << right; // the blue side
    EXPECT_GT(Channel(left, 0), Channel(right, 0) + 40);
    EXPECT_GE(sphere.ProbeCellHint(), 0); // the cell is kept for the next frame
}

// The built-in "Standard" shader takes the probes' light in its base pass.
TEST_F(LightProbesPixels, AStandardSphereTakesTheProbesLight)
{
    InitializeBuiltinTextures(); // the albedo's default white, as the player makes it at start-up
    RedAndBlueProbes();
    NewSolidCamera("camera", 0, kBackground);
    Kyvex::Material& material = NewMaterial(BuiltinShaderText(40001), ColorRGBAf(1, 1, 1, 1));
    NewObject("sphere", *m_Sphere, material, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    RenderFrame();
    const float unit = 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    const uint32_t left = Pixel(int(128 - 0.8f * unit), 128), right = Pixel(int(128 + 0.8f * unit), 128);
    EXPECT_GT(Channel(left, 0), Channel(left, 2) + 40) << std::hex << left;
    EXPECT_GT(Channel(right, 2), Channel(right, 0) + 40) << std::hex << right;
}

// An ordinary renderer in mode 2 takes the light of its one stored probe,
// wherever it stands: here a blue probe's on the red side.
TEST_F(LightProbesPixels, ARendererInModeTwoTakesItsOneProbesLight)
{
    RedAndBlueProbes();
    NewSolidCamera("camera", 0, kBackground);
    Kyvex::Material& material = NewMaterial(ProbeLitShader(), ColorRGBAf(1, 1, 1, 1));
    MeshRenderer& sphere = NewObject("sphere", *m_Sphere, material, Vector3f(-1, 0, 0), Vector3f(2, 2, 2));
    int blue = -1;
    for (int i = 0; i < m_Probes->ProbeCount() && blue < 0; ++i)
        blue = m_Probes->GetData().positions[size_t(i)].x > 0.0f ? i : -1;
    ASSERT_GE(blue, 0);
    sphere.SetLightProbeUsage(2);
    sphere.SetLightProbeIndex(blue);
    RenderFrame();
    const float unit = 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    const uint32_t right = Pixel(int(128 + (-1.0f + 0.8f) * unit), 128);
    EXPECT_GT(Channel(right, 2), 80) << std::hex << right;
    EXPECT_LT(Channel(right, 0), 20) << std::hex << right;
    EXPECT_EQ(sphere.GetLightProbeIndex(), blue); // not a cell for the next lookup
}

// The light pre-pass's base pass takes the probes' light as the forward
// base pass does (no light material here: the light buffer is white).
TEST_F(LightProbesPixels, APrePassSphereTakesTheProbesLightInItsBasePass)
{
    InitializeBuiltinTextures();
    CreateRenderTexturePool();
    RedAndBlueProbes();
    Camera& camera = NewSolidCamera("camera", 0, kBackground);
    camera.SetRenderingPath(2);
    ASSERT_EQ(camera.CalculateRenderingPath(), 2);
    Kyvex::Material& material = NewMaterial(ProbeLitShader({"PrePassBase", "PrePassFinal"}), ColorRGBAf(1, 1, 1, 1));
    NewObject("sphere", *m_Sphere, material, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    RenderFrame();
    GetRenderTexturePool()->Cleanup();
    DestroyRenderTexturePool();
    const float unit = 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    const uint32_t left = Pixel(int(128 - 0.8f * unit), 128), right = Pixel(int(128 + 0.8f * unit), 128);
    EXPECT_GT(Channel(left, 0), Channel(left, 2) + 40) << std::hex << left;
    EXPECT_GT(Channel(right, 2), Channel(right, 0) + 40) << std::hex << right;
}

TEST_F(LightProbesPixels, WithoutProbesTheSphereTakesNoProbeLight)
{
    NewSolidCamera("camera", 0, kBackground);
    Kyvex::Material& material = NewMaterial(ProbeLitShader(), ColorRGBAf(1, 1, 1, 1));
    NewObject("sphere", *m_Sphere, material, Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    RenderFrame();
    const float unit = 256.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    const uint32_t left = Pixel(int(128 - 0.8f * unit), 128);
    EXPECT_FALSE(IsBackground(left));
    EXPECT_LT(Channel(left, 0), 40) << std::hex << left; // no render settings: no ambient either
}
} // namespace
