/*
 * Runs BatchRenderer and the shader-state helpers around it against a TestGfxDevice and checks
 * which draws come out, and in what order. The recording renderers append a line for each draw to
 * the log held by the fixture, so a test adds instances, flushes and compares the text. Instances
 * collect in a pending run while the pass and the renderer type stay the same, and a change of
 * either empties the run first. The other tests read back the values that the lightmap, LOD fade
 * and transform sign helpers leave in the device's built-in parameters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{

// Binds channel 0, the position channel, which a draw must have before it can join a run.
VertexChannelBindings PositionPass()
{
    VertexChannelBindings bindings;
    bindings.Add(0, 0);
    return bindings;
}

// Searches the built-in names one by one and gives -1 for an unknown name. The tests index with
// the result directly, so the names they pass must exist.
int VectorIndex(const char* name)
{
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        if (std::strcmp(GetBuiltinVectorName(i), name) == 0)
            return i;
    return -1;
}

struct BatchRendererTest : ::testing::Test
{
    TestGfxDevice device;
    std::vector<std::string> log;
    TransformInfo placement;
    // The two bindings hold the same content but are separate objects. The first test expects a
    // switch from one to the other to end a run, so passes are told apart by identity and not by
    // content.
    VertexChannelBindings passA = PositionPass(), passB = PositionPass();
};

TEST_F(BatchRendererTest, RunsOfOnePassAndTypeGoThroughRenderMultiple)
{
    RecordingRenderer a(log, "a"), b(log, "b"), c(log, "c");
    BatchRenderer batches(device);
    batches.Add(a, placement, 0, passA);
    batches.Add(b, placement, 1, passA);
    EXPECT_TRUE(log.empty());
    batches.Add(c, placement, 2, passB); // a pass change flushes the run
    EXPECT_EQ(log, (std::vector<std::string>{"a multiple 0 1 batching 1"}));
    batches.Flush(); // one pending instance is drawn alone
    EXPECT_EQ(log.back(), "c render 2");
    EXPECT_EQ(batches.GetPendingCount(), 0u);
}

TEST_F(BatchRendererTest, UnbatchableDrawsFlushAndDrawAtOnce)
{
    RecordingRenderer a(log, "a"), b(log, "b"), unbatchable(log, "u", kRendererMesh, false);
    VertexChannelBindings noPosition;
    noPosition.Add(3, 4);
    BatchRenderer batches(device);
    batches.Add(a, placement, 0, passA);
    batches.Add(b, placement, 1, passA);
    batches.Add(unbatchable, placement, 5, passA);
    batches.Add(a, placement, 3, noPosition); // without the position channel nothing batches
    // There is no Flush in this test: the last two draws must be in the log as soon as Add
    // returns, and behind the run that was waiting before them.
    EXPECT_EQ(log, (std::vector<std::string>{"a multiple 0 1 batching 1", "u render 5", "a render 3"}));
}

TEST_F(BatchRendererTest, DifferentRendererTypesNeverShareARun)
{
    RecordingRenderer mesh(log, "mesh"), sprite(log, "sprite", kRendererSprite), other(log, "sprite2", kRendererSprite);
    BatchRenderer batches(device);
    batches.Add(mesh, placement, 0, passA);
    batches.Add(sprite, placement, 1, passA);
    batches.Add(other, placement, 2, passA);
    batches.Flush();
    // The mesh run holds one instance when the sprite arrives, so it goes out as a plain render.
    // The two sprites share a type and make a run of two.
    EXPECT_EQ(log, (std::vector<std::string>{"mesh render 0", "sprite multiple 1 2 batching 1"}));
}

TEST_F(BatchRendererTest, DynamicBatchingOffStillSendsRunsWithByteZero)
{
    RecordingRenderer a(log, "a"), b(log, "b");
    auto* settings = static_cast<BuildSettings*>(Object::CreateByClassID(BuildSettings::kClassID, 0, kMemDefault));
    settings->enableDynamicBatching = false;
    Object* saved = GetManagerContext().GetManager(kBuildSettingsSlot);
    GetManagerContext().SetManager(kBuildSettingsSlot, settings);
    BatchRenderer batches(device);
    batches.Add(a, placement, 0, passA);
    batches.Add(b, placement, 1, passA);
    batches.Flush();
    // The slot gets its old manager back before the settings are deleted, so the global context
    // never points at a dead object.
    GetManagerContext().SetManager(kBuildSettingsSlot, saved);
    DeleteSingleObject(settings);

    // The second way to turn merging off is the switch on the batch renderer itself, tried with
    // the build settings already restored. The log is not cleared in between, so the expected text
    // holds both runs.
    BatchRenderer noMerging(device);
    noMerging.SetDynamicBatchingAllowed(false);
    noMerging.Add(a, placement, 2, passA);
    noMerging.Add(b, placement, 3, passA);
    noMerging.Flush();
    EXPECT_EQ(log, (std::vector<std::string>{"a multiple 0 1 batching 0", "a multiple 2 3 batching 0"}));
}

TEST_F(BatchRendererTest, BuiltinWriteFlushesPendingDrawsFirst)
{
    RecordingRenderer a(log, "a"), b(log, "b"), lightmapped(log, "l");
    lightmapped.SetLightmap(2, Vector4f(0.5f, 0.25f, 0.125f, 0.0625f));
    BatchRenderer batches(device);
    LightmapSTState lightmaps(batches);
    batches.Add(a, placement, 0, passA);
    batches.Add(b, placement, 1, passA);
    // The pending draws of a and b must go out with the old lightmap value, so the write has to
    // flush them before it touches the device.
    lightmaps.Apply(lightmapped, false);
    EXPECT_EQ(log, (std::vector<std::string>{"a multiple 0 1 batching 1"}));
    const BuiltinVector& st = device.GetBuiltinParamValues().Vector(VectorIndex("kyvex_LightmapST"));
    EXPECT_EQ(st.x, 0.5f);
    EXPECT_EQ(st.w, 0.0625f);
    // The value also travels in the property block, handed over before the next draw.
    const float* recorded = batches.GetPropertyBlock().GetVector(VectorIndex("kyvex_LightmapST") | kBuiltinVectorPropertyBit);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded[1], 0.25f);
    batches.Add(lightmapped, placement, 0, passA);
    // Add hands the recorded values over and leaves the block empty, so they do not carry on to
    // later draws.
    EXPECT_TRUE(batches.GetPropertyBlock().IsEmpty());

    // A statically batched object goes back to the default values.
    lightmaps.Apply(lightmapped, true);
    EXPECT_EQ(device.GetBuiltinParamValues().Vector(VectorIndex("kyvex_LightmapST")).x, 1.0f);
}

TEST_F(BatchRendererTest, LODFadeSelectsItsKeyword)
{
    InitializeShaderKeywords();
    const int crossFade = GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE");
    const int percentage = GetOrCreateShaderKeyword("LOD_FADE_PERCENTAGE");
    struct Case { float fade; bool cross, percent; };
    ShaderKeywordSet keywords;
    for (const Case& c : {Case{0.5f, true, false}, Case{-0.5f, false, true}, Case{0.0f, false, false}})
    {
        // The keyword set is shared by the three cases, so each call must also switch off the
        // keyword that the case before it enabled.
        SetupLODFade(device, keywords, c.fade);
        EXPECT_EQ(keywords.IsEnabled(crossFade), c.cross) << c.fade;
        EXPECT_EQ(keywords.IsEnabled(percentage), c.percent) << c.fade;
        // The sign only selects the keyword and the device receives the magnitude: -0.5 gives 0.5
        // * 1 = 0.5, and 0 gives 0.
        EXPECT_EQ(device.GetBuiltinParamValues().Vector(kBuiltinVectorLODFade).x, 0.5f * (c.fade != 0.0f));
    }
}

TEST(PassStateKey, FadesShareAKeyWithinOneSixteenth)
{
    struct Case { float a, b; bool differ; };
    // Positive fades 0.01 apart share a key, while 0.07 apart exceeds 1/16 = 0.0625 and splits
    // them. Zero stays apart from 0.01 despite the small gap, though both signs of zero match.
    // Negative fades are compared much more finely: -0.5 and -0.51 already differ.
    for (const Case& c : {Case{0.50f, 0.51f, false}, Case{0.50f, 0.57f, true}, Case{0.0f, -0.0f, false},
                          Case{0.0f, 0.01f, true}, Case{-0.5f, -0.5000005f, false}, Case{-0.5f, -0.51f, true}})
    {
        PassStateKey a, b;
        a.lodFade = c.a;
        b.lodFade = c.b;
        EXPECT_EQ(PassStateKey::Differs(a, b), c.differ) << c.a << " " << c.b;
    }
    PassStateKey a, b;
    b.passField = 0x8000; // the odd-negative-scale bit
    EXPECT_TRUE(PassStateKey::Differs(a, b));
}

TEST_F(BatchRendererTest, OddNegativeScaleSign)
{
    SetWorldTransformSign(device, true);
    EXPECT_EQ(device.GetBuiltinParamValues().Vector(VectorIndex("kyvex_WorldTransformParams")).w, -1.0f);
    // The second call shows that w is written for both signs and not left at -1.
    SetWorldTransformSign(device, false);
    EXPECT_EQ(device.GetBuiltinParamValues().Vector(VectorIndex("kyvex_WorldTransformParams")).w, 1.0f);
}

} // namespace
