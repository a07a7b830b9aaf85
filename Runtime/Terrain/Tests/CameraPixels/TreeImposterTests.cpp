// The tree imposter atlas: the cell layout, when a turning or resting view
// re-renders which texture, the billboard fade by pitch, and a solid tree
// rendered into its cell on the device with the caller's state kept.
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Terrain/TreeBillboards.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/Tests/CameraPixels/TerrainSceneFixture.h"

namespace
{
// Builds one prototype per aspect, in the order given, so entry i of the list is the prototype
// behind cell i of a layout. Every other field keeps its default, and an empty list gives an empty
// vector.
std::vector<TreePrototypeData> Prototypes(std::initializer_list<float> aspects)
{
    std::vector<TreePrototypeData> prototypes;
    for (float aspect : aspects)
    {
        TreePrototypeData prototype;
        prototype.billboardAspect = aspect;
        prototypes.push_back(prototype);
    }
    return prototypes;
}
} // namespace

TEST(TreeImposterLayout, CellsFollowTheAspectsAndTheWidthIsTheNearestPowerOfTwoUpTo2048)
{
    struct Case
    {
        std::vector<TreePrototypeData> prototypes;
        int width;
    };
    // The division yields a NaN, which fails ordinary comparisons, so a plain clamp to 1 could let
    // it through into the total and from there into every cell.
    const float flat = 0.0f / 0.0f; // a flat prefab's 0/0 counts as 1
    const Case cases[] = {
        {Prototypes({0.5f}), 128},                // total 129: 129 - 128 < 256 - 129
        {Prototypes({1.0f, 1.0f, 1.0f}), 1024},   // total 771: 771 - 512 > 1024 - 771
        {Prototypes({3.0f, 1.0f, 1.0f}), 1024},   // above 1 counts as 1
        {Prototypes({flat, 1.0f, 1.0f}), 1024},
        {{}, 0},
        {std::vector<TreePrototypeData>(9), 2048}, // total 2313
    };
    for (const Case& test : cases)
    {
        std::vector<Rectf> cells;
        EXPECT_EQ(TreeImposter::ComputeLayout(test.prototypes, cells), test.width);
        // A NaN aspect that reached the sum would show up here in all the cells, not just in the
        // flat prefab's own.
        for (const Rectf& cell : cells)
            EXPECT_TRUE(std::isfinite(cell.width) && cell.width > 0.0f);
    }
    std::vector<Rectf> cells;
    TreeImposter::ComputeLayout(Prototypes({0.5f}), cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_FLOAT_EQ(cells[0].x, 1.0f / 128);
    EXPECT_FLOAT_EQ(cells[0].y, 0.0f);
    // The cell's share of the total is 128/129, and one texel is taken off at either side: the
    // start moves in by 1/128 and the width loses 2/128.
    EXPECT_FLOAT_EQ(cells[0].width, 128.0f / 129 - 2.0f / 128);
    EXPECT_FLOAT_EQ(cells[0].height, 1.0f);
    TreeImposter::ComputeLayout(Prototypes({1.0f, 1.0f, 1.0f}), cells);
    // The vector still holds the single cell of the call before, so this also shows that a layout
    // replaces the old contents: were the cells appended, index 1 would be the new first cell at
    // 1/1024. The second cell starts after 256/771, not 257/771, and is then moved in by one
    // texel.
    EXPECT_FLOAT_EQ(cells[1].x, 256.0f / 771 + 1.0f / 1024); // the gaps are not part of the cells' run
}

namespace
{
// Sets up a terrain with one prototype, a cube whose material is red but whose own shader paints
// blue, and a camera to look at it. The two colours tell the tests which shader drew the imposter.
class TreeImposterTest : public TerrainScene
{
protected:
    void SetUp() override
    {
        TerrainScene::SetUp();
        NewNamedShader(UnlitShader(), "Test/Unlit");
        // The shader ignores _Color and outputs blue. Its BillboardShader dependency names the
        // unlit shader registered just above, so the two names have to stay equal.
        const std::string tree = "Shader \"Test/SolidTree\" { " + kColorProperty + "SubShader { Pass { " +
                                 Program("v = vec4(0.0, 0.0, 1.0, 1.0);", "c = v;") +
                                 " } } Dependency \"BillboardShader\" = \"Test/Unlit\" }";
        Shader& shader = NewNamedShader(tree, "Test/SolidTree");
        auto& material = static_cast<Kyvex::Material&>(Keep(*Kyvex::Material::CreateMaterial(shader, 0)));
        material.SetColor(FastPropertyName::GetOrCreateIndex("_Color"), ColorRGBAf(1, 0, 0, 1));
        MeshRenderer& prefab = NewObject("Solid", *m_Cube, material, Vector3f(0, 0, 0));
        m_Data = &NewData(HeightmapRecipe());
        TreePrototype prototype;
        prototype.prefab.SetInstanceID(prefab.GetGameObject()->GetInstanceID());
        m_Data->GetTreeDatabase().prototypes.push_back(prototype);
        // Has to follow the push: the imposter lays out its cells from the data derived here for
        // each prototype.
        m_Data->GetTreeDatabase().RefreshPrototypes();
        m_Viewer = &NewSolidCamera("viewer", 0, kBackground);
    }
    void TearDown() override
    {
        // The prototype materials go first, while the fixture's data that m_Data points to still
        // exists.
        m_Data->GetTreeDatabase().ReleasePrototypeMaterials();
        TerrainScene::TearDown();
    }
    // Turns the viewer to an absolute pitch and yaw without roll. The angles come in degrees and
    // the quaternion takes radians, so 90 becomes about 1.571; a positive pitch looks down.
    void Look(float pitchDegrees, float yawDegrees)
    {
        const float r = 3.14159265f / 180.0f;
        Get<Transform>(*m_Viewer->GetGameObject()).SetRotation(EulerToQuaternion(Vector3f(pitchDegrees * r, yawDegrees * r, 0)));
    }
    // The texels of row `y` of the texture.
    std::vector<uint32_t> ReadRow(RenderTexture& texture, int width, int y)
    {
        // The whole cell height is captured and one row is cut out of it. With width 256 and y 128
        // that is texels 32768 to 33023; y must stay below kCellHeight.
        std::vector<uint32_t> texels(size_t(width) * TreeImposter::kCellHeight);
        RenderTexture::SetActive(&texture, 0, 0, 0);
        Device().GetFramebufferCache().ApplyTargets();
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, width, TreeImposter::kCellHeight,
                                               reinterpret_cast<uint8_t*>(texels.data())));
        // Leaves no active target rather than the one that was set before the call, so a test must
        // check the caller's target before it reads a row.
        RenderTexture::SetActive(nullptr, 0, 0, 0);
        return std::vector<uint32_t>(texels.begin() + size_t(y) * width, texels.begin() + size_t(y + 1) * width);
    }

    TerrainData* m_Data = nullptr;
    Camera* m_Viewer = nullptr;
};
} // namespace

TEST_F(TreeImposterTest, ATurningViewRendersAEverySecondUpdateAndAStillOneSwitchesToBOnThe17th)
{
    TreeImposter imposter(m_Data->GetTreeDatabase());
    ASSERT_TRUE(imposter.IsSetUp());
    Device().BeginFrame();
    EXPECT_TRUE(imposter.IsTextureB());
    // Update returns whether the shown texture changed, not whether anything was rendered: this
    // first call renders, yet returns false because B is already the current one.
    EXPECT_FALSE(imposter.Update(*m_Viewer)); // B is rendered first
    std::vector<bool> switched;
    std::vector<int> renders;
    for (int step = 1; step <= 20; ++step)
    {
        // The view moves 0.06 degrees a step, so renders two updates apart differ by 0.12 degrees.
        Look(0.0f, 0.06f * step);
        switched.push_back(imposter.Update(*m_Viewer));
        renders.push_back(imposter.GetRenderCount());
    }
    EXPECT_EQ(std::count(switched.begin(), switched.end(), true), 1); // B to A once
    // Index 1 is step 2, the first render after the initial one. It goes into A and switches to
    // it; the later renders at steps 4 to 20 refresh A without a switch.
    EXPECT_TRUE(switched[1]);
    EXPECT_FALSE(imposter.IsTextureB());
    // One render before the loop plus ten at the even steps.
    EXPECT_EQ(renders.back(), 11); // every second update
    int still = 0;
    // Step 20 rendered, so the view now rests exactly where the last render saw it. The loop
    // counts the updates that return false; the one that ends it is not counted, hence the + 1
    // below.
    while (!imposter.Update(*m_Viewer))
        ++still;
    EXPECT_EQ(still + 1, 17);
    EXPECT_TRUE(imposter.IsTextureB());
    EXPECT_EQ(imposter.GetRenderCount(), 12);
    Device().EndFrame();
}

TEST_F(TreeImposterTest, TheFadeFollowsThePitchOfTheLastRender)
{
    struct Case
    {
        float pitch, a, fade, b;
    };
    // The first value is 1 - cos(pitch): 0 at level, about 0.577 at 65 degrees and 1 straight
    // down. The second out value equals the fade at 65 and 90 degrees but is 0.1 where the fade is
    // 0.
    const Case cases[] = {{90.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.1f}, {65.0f, 1.0f - std::cos(65.0f * 3.14159265f / 180), 0.5f, 0.5f}};
    TreeImposter imposter(m_Data->GetTreeDatabase());
    Device().BeginFrame();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.pitch);
        Look(test.pitch, 10.0f);
        imposter.Update(*m_Viewer);
        // No case expects -1, so an out parameter left unwritten fails the checks.
        float a = -1, b = -1;
        EXPECT_NEAR(imposter.GetFade(a, b), test.fade, 1e-4f);
        EXPECT_NEAR(a, test.a, 1e-4f);
        EXPECT_NEAR(b, test.b, 1e-4f);
    }
    Device().EndFrame();
}

TEST_F(TreeImposterTest, ASolidTreeFillsItsCellAndTheCallersCameraAndTargetAreKept)
{
    // Instance IDs are kept instead of pointers because the objects are looked up after the
    // imposter has been destroyed at the end of the inner block.
    int made[3] = {};
    {
        TreeImposter imposter(m_Data->GetTreeDatabase());
        // 0.95 * 256 + 1 = 244.2, which is 12 below 256 but 116 above 128.
        ASSERT_EQ(imposter.GetWidth(), 256); // aspect 0.95: total 244.2
        Device().BeginFrame();
        GetRenderManager().SetCurrentCamera(m_Viewer);
        RenderTexture::SetActive(nullptr, 0, 0, 0);
        imposter.Update(*m_Viewer);
        made[0] = imposter.GetTexture()->GetInstanceID();
        made[1] = imposter.GetCamera()->GetGameObject()->GetInstanceID();
        // The camera's ID is recorded only if its game object carries the expected hide flags;
        // otherwise 0 stays and the last check of the test fails.
        made[2] = imposter.GetCamera()->GetGameObject()->GetHideFlags() == 61 ? imposter.GetCamera()->GetInstanceID() : 0;
        EXPECT_EQ(imposter.GetTexture()->GetHideFlags(), 61u);
        EXPECT_STREQ(imposter.GetCamera()->GetGameObject()->GetName(), "Imposter Camera");
        EXPECT_FALSE(imposter.GetCamera()->GetEnabled());
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), m_Viewer);
        // Comes before ReadRow, which itself resets the active target to null and would hide a
        // target left behind by Update.
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
        const std::vector<uint32_t> row = ReadRow(*imposter.GetTexture(), 256, 128);
        EXPECT_EQ(row[128], Rgba(255, 0, 0, 255)); // the billboard copy draws the material's colour
        // The alpha is in the top eight bits. Column 0 is the one texel by which the cell is moved
        // in, so nothing of the tree may reach it.
        EXPECT_EQ(row[0] >> 24, 0u) << std::hex << row[0]; // the gap before the cell: the clear, transparent
        Device().EndFrame();
    }
    for (int id : made) // the texture, the camera and its game object are gone
        EXPECT_EQ(FindLoadedObject(id), nullptr) << id;
    EXPECT_NE(made[2], 0);
}

TEST_F(TreeImposterTest, TheBillboardCameraValuesComeFromTheImposterCameraAndTheFade)
{
    TreeImposter imposter(m_Data->GetTreeDatabase());
    Device().BeginFrame();
    Look(90.0f, 0.0f); // straight down: a = 1, b = 1
    imposter.Update(*m_Viewer);
    Device().EndFrame();
    ShaderPropertyBlock block;
    const float stale[4] = {9, 9, 9, 9};
    block.AddVector(FastPropertyName::GetOrCreateIndex("_Stale"), stale);
    SetBillboardCameraProperties(block, imposter, Vector3f(1, 2, 3), 2500.0f);
    // The five are right, up, front, position and distances. A sixth would mean that _Stale had
    // survived, so the call must clear the block before it fills it.
    EXPECT_EQ(block.GetEntryCount(), 5u);
    // Copies the four floats, or returns an empty vector when the name is not in the block, so a
    // missing property fails a comparison instead of dereferencing null.
    auto value = [&](const char* name) {
        const float* v = block.FindValues(FastPropertyName::GetOrCreateIndex(name), 1, 4);
        return v != nullptr ? std::vector<float>(v, v + 4) : std::vector<float>();
    };
    const Matrix4x4f& m = imposter.GetCameraToWorld();
    // The right vector is the first column of the camera-to-world matrix, with 0 in w.
    EXPECT_EQ(value("_TreeBillboardCameraRight"), std::vector<float>({m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0.0f}));
    const std::vector<float> front = value("_TreeBillboardCameraFront");
    ASSERT_EQ(front.size(), 4u);
    EXPECT_NEAR(front[1], 1.0f, 1e-4f); // camera space z points back up at a camera looking down
    // The w components of up and position carry fade values, and looking straight down those are
    // all 1.
    EXPECT_NEAR(value("_TreeBillboardCameraUp")[3], 1.0f, 1e-4f);
    const std::vector<float> position = value("_TreeBillboardCameraPos");
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_NEAR(position[3], 1.0f, 1e-4f);
    EXPECT_EQ(value("_TreeBillboardDistances"), std::vector<float>({2500.0f, 0.0f, 0.0f, 0.0f}));
}
