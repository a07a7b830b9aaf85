#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/UI/CanvasBatchData.h"
#include "Runtime/UI/CanvasRenderData.h"
#include "Runtime/UI/CanvasRenderItems.h"
#include "Runtime/UI/Tests/CanvasBatchTestSupport.h"

namespace
{
using UI::Canvas;
using UI::CanvasRenderer;

class CanvasBatchBuildTest : public CanvasBatchTest
{
protected:
    void SetUp() override
    {
        CanvasBatchTest::SetUp();
        m_A = &NewMaterial();
        m_B = &NewMaterial();
        m_Canvas = &NewCanvas("canvas", UI::kRenderModeWorld);
    }
    Kyvex::GameObject& Root() { return ObjectOf(*m_Canvas); }
    int A() const { return m_A->GetInstanceID(); }
    int B() const { return m_B->GetInstanceID(); }

    Kyvex::Material* m_A = nullptr;
    Kyvex::Material* m_B = nullptr;
    Canvas* m_Canvas = nullptr;
};

bool IsEmpty(const MinMaxAABB& box) { return !(box.m_Min.x <= box.m_Max.x); }
} // namespace

// An element draws sub-mesh k with material k, as many as both lists hold.
TEST_F(CanvasBatchBuildTest, ThreeMaterialsOnTwoSubMeshesGiveTwoItems)
{
    Kyvex::Material& third = NewMaterial();
    NewImage(Root(), {{0, 0, 10, 10}, {20, 0, 30, 10}}, {m_A, m_B, &third});
    Build(*m_Canvas);
    EXPECT_EQ(SummariseBatches(*m_Canvas), (BatchSummary{{{A(), 0, 6, 0, 4}}, {{B(), 12, 6, 4, 4}}}));
}

TEST_F(CanvasBatchBuildTest, AnElementWithoutMaterialDrawsNothing)
{
    NewImage(Root(), {{0, 0, 10, 10}}, {});
    Build(*m_Canvas);
    EXPECT_TRUE(SummariseBatches(*m_Canvas).empty());
    EXPECT_TRUE(IsEmpty(m_Canvas->GetBatchData().bounds));
}

// A kept element's overlaps follow its rectangle from build to build: an
// image drawn after another of the other material only while it lies
// over it (apart, the draw order goes by material).
TEST_F(CanvasBatchBuildTest, AMovedImageIsOrderedByWhereItIsNow)
{
    NewImage(Root(), {{20, 0, 30, 10}}, {m_A});
    CanvasRenderer& moved = NewImage(Root(), {{0, 0, 10, 10}}, {m_B});
    auto& transform = *static_cast<Transform*>(ObjectOf(moved).QueryTransform());
    auto materials = [this] {
        std::vector<int> drawn;
        for (const auto& batch : SummariseBatches(*m_Canvas))
            for (const SubBatchSummary& subBatch : batch)
                drawn.push_back(subBatch.material);
        return drawn;
    };
    const std::vector<int> apart = B() < A() ? std::vector<int>{B(), A()} : std::vector<int>{A(), B()};
    const struct
    {
        float x;
        std::vector<int> drawn;
    } places[] = {{1000, apart}, {22, {A(), B()}}, {1000, apart}, {18, {A(), B()}}};
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.x);
        transform.SetLocalPosition(Vector3f(place.x, 0, 0));
        Build(*m_Canvas);
        EXPECT_EQ(materials(), place.drawn);
    }
}

// Clipped items share a draw call only with clip rectangles within 0.000001.
TEST_F(CanvasBatchBuildTest, ClipRectanglesApartSplitTheSubBatch)
{
    struct Case
    {
        float offset;
        BatchSummary batches;
    };
    const Case cases[] = {{0.5f, {{{0, 0, 6, 0, 4}, {0, 12, 6, 4, 4}}}}, {0.0000005f, {{{0, 0, 12, 0, 8}}}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        CanvasRenderer& first = NewImage(Root(), {{0, 0, 10, 10}}, {m_A});
        CanvasRenderer& second = NewImage(Root(), {{20, 0, 30, 10}}, {m_A});
        first.EnableRectClipping(Rectf(0, 0, 100, 100));
        second.EnableRectClipping(Rectf(c.offset, 0, 100, 100));
        Build(*m_Canvas);
        BatchSummary expected = c.batches;
        for (auto& subBatch : expected[0])
            subBatch.material = A();
        EXPECT_EQ(SummariseBatches(*m_Canvas), expected);
        DestroyGameObjectHierarchy(ObjectOf(first));
        DestroyGameObjectHierarchy(ObjectOf(second));
    }
}

// A sub-batch's property block carries what its first item draws with: its
// texture, the alpha-texture sampling offset, the clipping switch and the
// clip rectangle as (xMin, yMin, xMax, yMax).
TEST_F(CanvasBatchBuildTest, SubBatchPropertiesComeFromTheFirstItem)
{
    auto newTexture = [](int format) {
        auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemDefault));
        texture->InitTexture(4, 4, format, 0);
        return texture;
    };
    Texture2D* const rgba = newTexture(4);
    Texture2D* const alpha8 = newTexture(1);
    struct Case
    {
        const char* name;
        Texture2D* texture;
        bool clipped;
        std::array<float, 4> sampleAdd;
        float useClipRect;
        std::array<float, 4> clipRect;
    };
    const Case cases[] = {
        {"colour texture, unclipped", rgba, false, {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
        {"alpha texture, clipped", alpha8, true, {1, 1, 1, 0}, 1, {5, 6, 25, 36}},
    };
    auto name = [](const char* text) { return FastPropertyName::GetOrCreateIndex(text); };
    auto four = [](const float* values) { return std::array<float, 4>{values[0], values[1], values[2], values[3]}; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10}}, {m_A});
        image.SetTexture(c.texture);
        if (c.clipped)
            image.EnableRectClipping(Rectf(5, 6, 20, 30));
        Build(*m_Canvas);
        const UI::CanvasBatchData& data = m_Canvas->GetBatchData();
        ASSERT_EQ(data.usedSubBatches, 1);
        const ShaderPropertyBlock& block = *data.subBatches[0].properties;
        const float* mainTex = block.FindValues(name("_MainTex"), 1, 1);
        const float* sampleAdd = block.GetVector(name("_TextureSampleAdd"));
        const float* useClipRect = block.GetFloat(name("_UseClipRect"));
        const float* clipRect = block.GetVector(name("_ClipRect"));
        ASSERT_TRUE(mainTex && sampleAdd && useClipRect && clipRect);
        uint32_t texture;
        std::memcpy(&texture, mainTex, sizeof(texture));
        EXPECT_EQ(texture, uint32_t(c.texture->GetTextureID()));
        EXPECT_EQ(four(sampleAdd), c.sampleAdd);
        EXPECT_EQ(*useClipRect, c.useClipRect);
        EXPECT_EQ(four(clipRect), c.clipRect);
        DestroyGameObjectHierarchy(ObjectOf(image));
    }
    DeleteSingleObject(rgba);
    DeleteSingleObject(alpha8);
}

// Indices are 16-bit relative to the sub-batch: one holds at most 65535 vertices.
TEST_F(CanvasBatchBuildTest, SeventyThousandVerticesGiveTwoSubBatches)
{
    for (float x : {0.0f, 100.0f})
    {
        CanvasRenderer& renderer = NewRenderer("large", Root());
        AABB bounds;
        renderer.SetSharedMesh(NewLargeMeshData(35000, QuadSpec{x, 0, x + 50, 50}, bounds), bounds);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(m_A, 0);
    }
    Build(*m_Canvas);
    EXPECT_EQ(SummariseBatches(*m_Canvas), (BatchSummary{{{A(), 0, 3, 0, 35000}, {A(), 6, 3, 35000, 35000}}}));
}

TEST_F(CanvasBatchBuildTest, ACanvasWhoseOnlyRendererIsCulledBuildsNothing)
{
    NewImage(Root(), {{0, 0, 10, 10}}, {m_A}).SetCull(true);
    Build(*m_Canvas);
    EXPECT_TRUE(SummariseBatches(*m_Canvas).empty());
    EXPECT_TRUE(IsEmpty(m_Canvas->GetBatchData().bounds));
    EXPECT_TRUE(device.geometryJobs.empty());
}

TEST_F(CanvasBatchBuildTest, ANestedCanvasGetsABatchOfItsOwn)
{
    NewImage(Root(), {{0, 0, 10, 10}}, {m_A});
    Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &Root());
    NewImage(ObjectOf(nested), {{0, 0, 10, 10}}, {m_A});
    NewImage(Root(), {{20, 0, 30, 10}}, {m_A});
    Build(*m_Canvas);
    EXPECT_EQ(SummariseBatches(*m_Canvas),
              (BatchSummary{{{A(), 0, 6, 0, 4}}, {{-1, 0, 0, 0, 0}}, {{A(), 12, 6, 4, 4}}}));
}

// The bounds are those of everything merged, in root canvas space.
TEST_F(CanvasBatchBuildTest, TheBoundsUniteTheMergedItems)
{
    NewImage(Root(), {{-5, 0, 10, 10}}, {m_A});
    NewImage(Root(), {{20, -3, 30, 8, {255, 255, 255, 255}, 2}}, {m_B});
    NewImage(Root(), {{500, 500, 600, 600}}, {}).SetCull(true);
    Build(*m_Canvas);
    const MinMaxAABB& bounds = m_Canvas->GetBatchData().bounds;
    EXPECT_EQ(bounds.m_Min, Vector3f(-5, -3, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(30, 10, 2));
}

// The bounds are the merged items' boxes folded in draw order, the running
// value first (a NaN is left behind by the next box; of equal values, zeros
// of both signs among them, the last in draw order stays), bit for bit on
// every worker count. 6,000 quads side by side alternate two materials, so
// that the odd ones (the material of the lower ID) draw first, then the even
// ones; a nested canvas and an item too large for any sub-batch, both with
// NaN boxes, are not merged and so left out. Each case changes some boxes.
TEST_F(CanvasBatchBuildTest, TheBoundsAreTheMergedBoxesFoldedInDrawOrder)
{
    constexpr int kQuads = 6000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Change
    {
        int element, component;  // component 0-2 of the minimum, 3-5 of the maximum
        float value;
    };
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
        bool signedZeros = false;  // -0 as the even quads' minimum z and the odd ones' maximum z
    };
    const Case cases[] = {
        {"ordinary", {}},
        {"NaNs in two blocks", {{2500, 0, nan}, {4001, 4, nan}}},
        {"NaN drawn last", {{kQuads - 2, 1, nan}}},
        {"NaN drawn first", {{1, 3, nan}}},
        {"zeros of both signs in one block", {{10, 2, -0.0f}, {21, 5, -0.0f}}},
        {"zeros of both signs drawn apart", {}, true},
    };
    const int drawnFirst = std::min(A(), B()), drawnNext = std::max(A(), B());
    AABB quadBounds;
    SharedMeshData* quad = NewQuadMeshData({{0, 0, 1, 1}}, false, quadBounds);
    std::vector<UI::CanvasRenderElement> elements(kQuads + 2);
    for (int i = 0; i < kQuads + 2; ++i)
    {
        UI::CanvasRenderElement& e = elements[size_t(i)];
        e.elementIndex = i;
        const float x = 3.0f * float(i);
        e.SetRect(MinMaxAABB(Vector3f(x, 0, 0), Vector3f(x + 1, 1, 0)));
        if (i == kQuads)
        {
            e.isNestedCanvas = 1;
            continue;
        }
        e.HoldMesh(quad);
        e.materialIDs[0] = i % 2 ? drawnFirst : drawnNext;
        e.materialCount = 1;
        e.subMeshes[0] = UI::CanvasItemSubMesh{0, 6, 0, i == kQuads + 1 ? 70000u : 4u};
    }
    quad->Release();
    for (const Case& c : cases)
    {
        for (int i = 0; i < kQuads; ++i)
        {
            const float x = 3.0f * float(i);
            const bool even = i % 2 == 0;
            elements[size_t(i)].canvasBounds =
                MinMaxAABB(Vector3f(x, 0.5f, c.signedZeros && even ? -0.0f : 0.0f),
                           Vector3f(x + 1, 1, c.signedZeros && !even ? -0.0f : 0.0f));
        }
        for (const Change& change : c.changes)
        {
            MinMaxAABB& box = elements[size_t(change.element)].canvasBounds;
            (change.component < 3 ? box.m_Min : box.m_Max)[change.component % 3] = change.value;
        }
        elements[kQuads].canvasBounds = elements[kQuads + 1].canvasBounds =
            MinMaxAABB(Vector3f(nan, nan, nan), Vector3f(nan, nan, nan));
        MinMaxAABB expected;
        for (int firstQuad : {1, 0})
            for (int i = firstQuad; i < kQuads; i += 2)
            {
                expected.m_Min = Min(expected.m_Min, elements[size_t(i)].canvasBounds.m_Min);
                expected.m_Max = Max(expected.m_Max, elements[size_t(i)].canvasBounds.m_Max);
            }
        for (int workers : {-1, 0, 4})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers");
            std::unique_ptr<ScopedJobScheduler> scheduler;
            if (workers >= 0)
                scheduler = std::make_unique<ScopedJobScheduler>(workers);
            UI::CanvasBatchData batches;
            batches.ScheduleBuild(elements.data(), kQuads + 2, 4 * kQuads + 70000, 6 * (kQuads + 1), 1.0f);
            batches.WaitForJobs();
            // The two materials', the placeholder's, the large item's (no sub-batch).
            ASSERT_EQ(batches.batches.size(), 4u);
            EXPECT_EQ(batches.batches[0].materialID, drawnFirst);
            EXPECT_EQ(std::memcmp(&batches.bounds, &expected, sizeof(expected)), 0)
                << batches.bounds.m_Min.x << " " << batches.bounds.m_Min.y << " " << batches.bounds.m_Min.z << " / "
                << batches.bounds.m_Max.x << " " << batches.bounds.m_Max.y << " " << batches.bounds.m_Max.z;
        }
    }
    for (UI::CanvasRenderElement& e : elements)
        e.ReleaseMesh();
}

// The same elements give the same batches and bytes however many workers
// run the jobs (and without a scheduler): 3,000 images over three blocks
// (two on one worker), overlapping, with two materials, some culled, some
// without material, and a nested canvas in the last block (an item of its
// own, no geometry). On each worker count the element list is built twice:
// made afresh (every renderer syncing, in blocks), then kept (the half of
// the renderers that lie under a panel moved away and back before each build
// syncing, in blocks, their world matrices to compute).
TEST_F(CanvasBatchBuildTest, ResultsDoNotDependOnTheWorkerCount)
{
    Kyvex::GameObject* panel = nullptr;  // after the first half, so that the hierarchy order stays
    for (int i = 0; i < 3000; ++i)
    {
        if (i == 1500)
            panel = &ObjectOf(NewImage(Root(), {{0, 0, 5, 5}}, {}));
        if (i == 2500)
            NewImage(ObjectOf(NewCanvas("nested", UI::kRenderModeWorld, panel)), {{0, 0, 10, 10}}, {m_A});
        const float x = float(i % 60) * 30, y = float(i / 60) * 30;
        const float size = i % 7 == 0 ? 45 : 25;
        std::vector<Kyvex::Material*> materials;
        if (i % 13 != 0)
            materials.push_back(i % 3 == 0 ? m_B : m_A);
        CanvasRenderer& image = NewImage(panel ? *panel : Root(),
                                         {{x, y, x + size, y + size, {uint8_t(i), uint8_t(i / 256), 7, 255}}}, materials);
        image.SetCull(i % 17 == 0);
    }
    struct Result
    {
        BatchSummary batches;
        std::vector<UI::CanvasVertex> vertices;
        std::vector<uint16_t> indices;
    };
    std::vector<Result> results;
    auto& panelTransform = *static_cast<Transform*>(panel->QueryTransform());
    for (int workers : {-1, 0, 1, 8})
    {
        std::unique_ptr<ScopedJobScheduler> scheduler;
        if (workers >= 0)
            scheduler = std::make_unique<ScopedJobScheduler>(workers);
        // A build afresh, then more kept ones than a build's scratch has
        // turns, so that builds of several blocks take every turn and
        // come back to the first.
        for (int build = 0; build <= UI::CanvasBuildScratch::kTurns; ++build)
        {
            const bool afresh = build == 0;
            SCOPED_TRACE(testing::Message() << workers << (afresh ? " afresh" : " kept ") << build);
            panelTransform.SetLocalPosition(Vector3f(7, 0, 0));
            panelTransform.SetLocalPosition(Vector3f(0, 0, 0));
            if (afresh)
                m_Canvas->GetRenderData().Clear();
            m_Canvas->SetDirty(UI::kHierarchyDirty | UI::kRebatchDirty);
            Build(*m_Canvas);
            const UI::CanvasRenderData& data = m_Canvas->GetRenderData();
            results.push_back({SummariseBatches(*m_Canvas), Vertices(*m_Canvas, size_t(data.m_VertexTotal)),
                               Indices(*m_Canvas, size_t(data.m_IndexTotal))});
        }
    }
    // Depths 0 and 1 with both materials on either side of the nested canvas.
    ASSERT_EQ(results[0].batches.size(), 9u);
    for (size_t r = 1; r < results.size(); ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(results[r].batches, results[0].batches);
        ASSERT_EQ(results[r].vertices.size(), results[0].vertices.size());
        EXPECT_EQ(std::memcmp(results[r].vertices.data(), results[0].vertices.data(),
                              results[0].vertices.size() * sizeof(UI::CanvasVertex)),
                  0);
        EXPECT_EQ(results[r].indices, results[0].indices);
    }
}

// A build with items but no vertices or indices (here only nested-canvas
// placeholders) runs no geometry job: the merging frees what the build
// made, so nothing of it stays behind however often it runs.
TEST_F(CanvasBatchBuildTest, BuildsWithoutGeometryFreeTheirJobData)
{
    for (int i = 0; i < 3; ++i)
    {
        Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &Root());
        NewImage(ObjectOf(nested), {{0, 0, 10, 10}}, {m_A});
    }
    BaseAllocator& jobMemory = *GetMemoryManager().GetAllocator(kMemTempJobAlloc);
    for (int workers : {-1, 1})
    {
        SCOPED_TRACE(workers);
        std::unique_ptr<ScopedJobScheduler> scheduler;
        if (workers >= 0)
            scheduler = std::make_unique<ScopedJobScheduler>(workers);
        Build(*m_Canvas);
        const size_t geometryJobs = device.geometryJobs.size();  // the nested canvases' own
        const size_t used = jobMemory.GetAllocatedMemorySize();
        for (int frame = 0; frame < 200; ++frame)
        {
            m_Canvas->SetDirty(UI::kRebatchDirty);
            Build(*m_Canvas);
        }
        EXPECT_EQ(SummariseBatches(*m_Canvas).size(), 3u);
        EXPECT_EQ(m_Canvas->GetRenderData().m_VertexTotal, 0);
        EXPECT_EQ(jobMemory.GetAllocatedMemorySize(), used);
        EXPECT_EQ(device.geometryJobs.size(), geometryJobs);
    }
}

// Every mesh reference a build takes is given back when it ends.
TEST_F(CanvasBatchBuildTest, BuildsGiveBackTheirMeshReferences)
{
    CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10}}, {m_A});
    Build(*m_Canvas);
    SharedMeshData* mesh = m_Canvas->GetRenderData().m_Elements[0].sharedMesh;
    ASSERT_NE(mesh, nullptr);
    const int32_t held = mesh->GetRefCount();  // the renderer's and the element's
    ScopedJobScheduler scheduler(2);
    for (int frame = 0; frame < 20; ++frame)
    {
        image.SetColor(ColorRGBAf(1, 1, 1, 0.5f + 0.01f * float(frame)));
        Build(*m_Canvas);
    }
    EXPECT_EQ(mesh->GetRefCount(), held);
}

// The geometry job depends on the batch fence (no job of the chain waits
// inside a worker), so a single worker finishes the whole chain while the
// main thread only watches.
TEST_F(CanvasBatchBuildTest, OneWorkerFinishesTheChainAlone)
{
    for (int i = 0; i < 2500; ++i)
        NewImage(Root(), {{float(i % 50) * 20, float(i / 50) * 20, float(i % 50) * 20 + 15, float(i / 50) * 20 + 15}},
                 {i % 2 ? m_A : m_B});
    ScopedJobScheduler scheduler(1);
    m_Canvas->UpdateBatches(false);
    const UI::CanvasBatchData& data = m_Canvas->GetBatchData();
    ASSERT_EQ(device.geometryJobs.size(), 1u);
    const GeometryJobData& job = device.geometryJobs[0];
    EXPECT_EQ(job.dependency.group, data.batchFence.group);
    EXPECT_EQ(job.dependency.version, data.batchFence.version);
    EXPECT_EQ(job.vertexSize, 2500 * 4 * 60);
    EXPECT_EQ(job.indexSize, 2500 * 6 * 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(IsJobFenceComplete(data.batchFence) && device.HasGeometryJobRun(data.geometryFence)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(IsJobFenceComplete(data.batchFence));
    EXPECT_TRUE(device.HasGeometryJobRun(data.geometryFence));
    m_Canvas->WaitForBatchJobs();
    EXPECT_EQ(SummariseBatches(*m_Canvas).size(), 2u);
}

// A canvas whose inherited alpha is 0 builds no batches; the alpha of the
// canvas and of each renderer's groups scale the vertex alpha.
TEST_F(CanvasBatchBuildTest, AlphaZeroHidesTheCanvas)
{
    NewImage(Root(), {{0, 0, 10, 10}}, {m_A});
    UI::CanvasGroup& group = AddGroup(Root(), 0);
    Build(*m_Canvas);
    EXPECT_TRUE(SummariseBatches(*m_Canvas).empty());
    group.SetAlpha(0.5f);
    m_Canvas->SetDirty(UI::kRebatchDirty);
    Build(*m_Canvas);
    ASSERT_EQ(SummariseBatches(*m_Canvas).size(), 1u);
    EXPECT_EQ(Vertices(*m_Canvas, 1)[0].color[3], 128);
}

// A canvas destroyed on its own leaves its renderers without it; one
// destroyed with a hierarchy of more objects than one deletion batch holds
// touches none of its already freed descendants.
TEST_F(CanvasBatchBuildTest, DestroyedCanvasesLeaveNoRendererPointingAtThem)
{
    CanvasRenderer& image = NewImage(Root(), {{0, 0, 10, 10}}, {m_A});
    Build(*m_Canvas);
    ASSERT_EQ(image.GetCanvas(), m_Canvas);
    DestroyObjectWithChecks(m_Canvas, 0);
    EXPECT_EQ(image.GetCanvas(), nullptr);
    image.SetColor(ColorRGBAf(1, 0, 0, 1));

    Canvas& large = NewCanvas("large", UI::kRenderModeWorld);
    for (int i = 0; i < 300; ++i)
        NewImage(ObjectOf(large), {{float(i), 0, float(i) + 1, 1}}, {m_A});
    Build(large);
    DestroyGameObjectHierarchy(ObjectOf(large));
}

namespace
{
// What a build produced: its batches and the bytes in the canvas buffers.
struct BuiltCanvas
{
    BatchSummary batches;
    std::vector<UI::CanvasVertex> vertices;
    std::vector<uint16_t> indices;
};

// A canvas of images in a row under the root, a panel holding two more, an
// empty canvas group, and two hidden images at the end (one cleared as a
// disabled graphic is, one only inactive); built twice, so that the second
// build keeps its element list.
class KeptElementListTest : public CanvasBatchBuildTest
{
protected:
    void SetUp() override
    {
        CanvasBatchBuildTest::SetUp();
        MakeScene();
    }
    // A canvas of its own each time (the earlier ones stay, drawing apart).
    void MakeScene()
    {
        m_Canvas = &NewCanvas("canvas", UI::kRenderModeWorld);
        m_Images.clear();
        for (int i = 0; i < 4; ++i)
            m_Images.push_back(&Image(Root(), float(i) * 12));
        m_Panel = &NewUIObject("panel", &Root());
        for (int i = 0; i < 2; ++i)
            m_Images.push_back(&Image(*m_Panel, 50 + float(i) * 12));
        m_Group = &AddGroup(NewUIObject("group", &Root()), 0.5f);
        CanvasRenderer& cleared = Image(*m_Panel, 80);
        cleared.Clear();
        ObjectOf(cleared).SetActive(false);
        ObjectOf(Image(Root(), 90)).SetActive(false);
        Build(*m_Canvas);
        m_Canvas->SetDirty(UI::kHierarchyDirty);
        Build(*m_Canvas);
    }
    // A quad 10 wide at x (overlapping its neighbour by 1 when 9 apart), material A or B by place.
    CanvasRenderer& Image(Kyvex::GameObject& parent, float x)
    {
        const uint8_t shade = uint8_t(m_Images.size() * 30);
        return NewImage(parent, {{x, 0, x + 10, 10, {shade, 200, 100, 255}}}, {m_Images.size() % 2 ? m_B : m_A});
    }
    BuiltCanvas Capture()
    {
        const UI::CanvasRenderData& data = m_Canvas->GetRenderData();
        return {SummariseBatches(*m_Canvas), Vertices(*m_Canvas, size_t(data.m_VertexTotal)),
                Indices(*m_Canvas, size_t(data.m_IndexTotal))};
    }
    // The element list made afresh from the hierarchy, every renderer synced in full.
    BuiltCanvas BuildFromScratch()
    {
        m_Canvas->GetRenderData().Clear();
        m_Canvas->SetDirty(UI::kHierarchyDirty | UI::kRebatchDirty);
        Build(*m_Canvas);
        return Capture();
    }
    // A nested canvas in the panel, holding the image at `index`.
    UI::Canvas& NestImage(size_t index)
    {
        UI::Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, m_Panel);
        SetParent(ObjectOf(*m_Images[index]), ObjectOf(nested));
        return nested;
    }
    Transform& TransformOf(Kyvex::Component& component)
    {
        return *static_cast<Transform*>(ObjectOf(component).QueryTransform());
    }

    std::vector<CanvasRenderer*> m_Images;
    Kyvex::GameObject* m_Panel = nullptr;
    UI::CanvasGroup* m_Group = nullptr;
};

void ExpectSameBuild(const BuiltCanvas& built, const BuiltCanvas& expected)
{
    EXPECT_EQ(built.batches, expected.batches);
    ASSERT_EQ(built.vertices.size(), expected.vertices.size());
    EXPECT_EQ(std::memcmp(built.vertices.data(), expected.vertices.data(),
                          expected.vertices.size() * sizeof(UI::CanvasVertex)),
              0);
    EXPECT_EQ(built.indices, expected.indices);
}
} // namespace

// A job takes the blocks its own thread ran last time first, in order,
// then the others left in order, each once; the takers it records are
// what the next build prefers.
TEST(CanvasBuildBlocksTest, AJobTakesItsOwnThreadsBlocksFirstAndEachBlockOnce)
{
    constexpr uint32_t kBlocks = 8;
    constexpr uint8_t kOther = 3, kThisThread = 0;  // no scheduler: every job runs as thread 0
    ASSERT_FALSE(IsJobSchedulerCreated());
    UI::CanvasBuildRunners runners;
    for (uint32_t b = 0; b < kBlocks; ++b)
        runners.thread[b] = b == 2 || b == 5 ? kThisThread : kOther;
    std::atomic<uint32_t> taken{1u << 0};  // another job of the stage holds block 0
    std::vector<uint32_t> order;
    for (uint32_t job = 1; job <= kBlocks; ++job)
        order.push_back(UI::TakeBuildBlock(runners, kBlocks, taken, true));
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 5, 1, 3, 4, 6, 7, kBlocks}));
    EXPECT_EQ(taken.load(), (1u << kBlocks) - 1);
    for (uint32_t b = 1; b < kBlocks; ++b)
        EXPECT_EQ(runners.thread[b].load(), kThisThread) << b;
    EXPECT_EQ(runners.thread[0].load(), kOther);  // taken by the other job, which records its own
}

// Builds whose block count changes from one to the next (a panel of most
// images shown, hidden, shown) leave blocks and geometry parts to threads
// that ran other ones, or none, the build before: each build still gives
// what the same build gives without a scheduler.
TEST_F(CanvasBatchBuildTest, BuildsOfChangingBlockCountsDoNotDependOnTheWorkerCount)
{
    Kyvex::GameObject& panel = ObjectOf(NewImage(Root(), {{0, 0, 5, 5}}, {m_A}));
    for (int i = 0; i < 6000; ++i)
    {
        const float x = float(i % 80) * 20, y = float(i / 80) * 20;
        const float size = i % 5 == 0 ? 35 : 15;  // some overlap their neighbours
        NewImage(i < 1500 ? Root() : panel, {{x, y, x + size, y + size, {uint8_t(i), uint8_t(i / 256), 9, 255}}},
                 {i % 3 == 0 ? m_B : m_A});
    }
    const bool panelShown[] = {true, false, true, true, false, true};
    std::vector<BuiltCanvas> expected;
    for (int workers : {-1, 0, 2, 5})
    {
        std::unique_ptr<ScopedJobScheduler> scheduler;
        if (workers >= 0)
            scheduler = std::make_unique<ScopedJobScheduler>(workers);
        for (size_t build = 0; build < std::size(panelShown); ++build)
        {
            SCOPED_TRACE(testing::Message() << workers << " workers, build " << build);
            panel.SetActive(panelShown[build]);
            m_Canvas->SetDirty(UI::kHierarchyDirty | UI::kRebatchDirty);
            Build(*m_Canvas);
            const UI::CanvasRenderData& data = m_Canvas->GetRenderData();
            BuiltCanvas built{SummariseBatches(*m_Canvas), Vertices(*m_Canvas, size_t(data.m_VertexTotal)),
                              Indices(*m_Canvas, size_t(data.m_IndexTotal))};
            ASSERT_EQ(built.vertices.size(), size_t(panelShown[build] ? 6001 : 1500) * 4);
            if (workers < 0)
                expected.push_back(std::move(built));
            else
                ExpectSameBuild(built, expected[build]);
        }
    }
}

// A canvas of many children has its hierarchy walked in blocks on the
// workers. Each change below moves what follows it in the element list
// (an image put in near the front, a pop element in the middle, an image
// destroyed, the last one moved to the front), so that blocks walked from
// the places the last list gave them must be walked again; some children
// hold an image of their own, whose walk caches their active state and
// world matrix. Each build gives what it gives without a scheduler.
TEST_F(CanvasBatchBuildTest, WalksInBlocksGiveWhatOneWalkGives)
{
    auto images = [this](Kyvex::GameObject& parent, int i) -> UI::CanvasRenderer& {
        const float x = float(i % 60) * 20, y = float(i / 60) * 20;
        return NewImage(parent, {{x, y, x + 25, y + 25, {uint8_t(i), uint8_t(i / 256), 7, 255}}},
                        {i % 4 == 0 ? m_B : m_A});
    };
    auto transformOf = [](UI::CanvasRenderer& renderer) -> Transform& {
        return *static_cast<Transform*>(ObjectOf(renderer).QueryTransform());
    };
    std::vector<BuiltCanvas> expected;
    for (int workers : {-1, 0, 2, 5})
    {
        std::unique_ptr<ScopedJobScheduler> scheduler;
        if (workers >= 0)
            scheduler = std::make_unique<ScopedJobScheduler>(workers);
        std::vector<UI::CanvasRenderer*> children;
        for (int i = 0; i < 2600; ++i)
        {
            children.push_back(&images(Root(), i));
            if (i % 50 == 7)
                images(ObjectOf(*children.back()), 3000 + i);
        }
        const std::function<void()> changes[] = {
            [] {},
            [&] {
                children.push_back(&images(Root(), 5000));
                transformOf(*children.back()).SetSiblingIndex(3, true);
            },
            [&] { children[1300]->SetHasPopInstruction(true); },
            [&] { ObjectOf(*children[57]).SetActive(false); },
            [&] {
                DestroyObjectWithChecks(&ObjectOf(*children[10]));
                children.erase(children.begin() + 10);
            },
            [&] { transformOf(*children[children.size() - 2]).SetSiblingIndex(0, true); },
        };
        for (size_t build = 0; build < std::size(changes); ++build)
        {
            SCOPED_TRACE(testing::Message() << workers << " workers, build " << build);
            changes[build]();
            m_Canvas->SetDirty(UI::kHierarchyDirty | UI::kRebatchDirty);
            Build(*m_Canvas);
            const UI::CanvasRenderData& data = m_Canvas->GetRenderData();
            BuiltCanvas built{SummariseBatches(*m_Canvas), Vertices(*m_Canvas, size_t(data.m_VertexTotal)),
                              Indices(*m_Canvas, size_t(data.m_IndexTotal))};
            if (workers < 0)
                expected.push_back(std::move(built));
            else
                ExpectSameBuild(built, expected[build]);
        }
        for (UI::CanvasRenderer* child : children)
            DestroyObjectWithChecks(&ObjectOf(*child));
        Build(*m_Canvas);
    }
}

// Each change between two rebuilds, whether or not the element list is
// also marked for a rebuild, gives what a list made afresh gives.
TEST_F(KeptElementListTest, EveryChangeGivesWhatAFreshListGives)
{
    struct Change
    {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"move", [this] { TransformOf(*m_Images[1]).SetLocalPosition(Vector3f(3, 4, 0)); }},
        {"move panel", [this] {
             static_cast<Transform*>(m_Panel->QueryTransform())->SetLocalPosition(Vector3f(-20, 5, 0));
         }},
        {"recolour", [this] { m_Images[2]->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 0.5f)); }},
        {"material", [this] { m_Images[0]->SetMaterial(m_B, 0); }},
        {"reorder", [this] { TransformOf(*m_Images[0]).SetSiblingIndex(3, true); }},
        // As a graphic does when disabled, and when enabled again.
        {"disable", [this] {
             m_Images[3]->Clear();
             ObjectOf(*m_Images[3]).SetActive(false);
         }},
        {"enable again", [this] {
             m_Images[3]->Clear();
             ObjectOf(*m_Images[3]).SetActive(false);
             Build(*m_Canvas);
             ObjectOf(*m_Images[3]).SetActive(true);
             AABB bounds;
             m_Images[3]->SetSharedMesh(NewQuadMeshData({{30, 2, 40, 12, {255, 0, 0, 255}}}, false, bounds), bounds);
             m_Images[3]->SetMaterialCount(1);
             m_Images[3]->SetMaterial(m_A, 0);
         }},
        // Nothing tells the canvas of a game object made inactive alone: the list is marked.
        {"deactivate only", [this] {
             ObjectOf(*m_Images[2]).SetActive(false);
             m_Canvas->SetDirty(UI::kHierarchyDirty);
         }},
        // Changes the canvas hears nothing of but the mark: the walk must still run.
        {"silent reorder", [this] {
             TransformOf(*m_Images[2]).SetSiblingIndex(0, false);
             m_Canvas->SetDirty(UI::kHierarchyDirty);
         }},
        {"activate only", [this] {
             ObjectOf(*m_Images.back()).SetActive(false);
             m_Canvas->SetDirty(UI::kHierarchyDirty);
             Build(*m_Canvas);
             ObjectOf(*m_Images.back()).SetActive(true);
             m_Canvas->SetDirty(UI::kHierarchyDirty);
         }},
        {"nested canvas added", [this] { NestImage(4); }},
        {"nested canvas disabled", [this] {
             UI::Canvas& nested = NestImage(4);
             Build(*m_Canvas);
             nested.SetEnabled(false);
         }},
        {"cull", [this] { m_Images[1]->SetCull(true); }},
        {"add", [this] { Image(*m_Panel, 5); }},
        {"remove", [this] { DestroyGameObjectHierarchy(ObjectOf(*m_Images[4])); }},
        // The last image into the group after it: the hierarchy order stays.
        {"reparent into the group", [this] { SetParent(ObjectOf(*m_Images[5]), ObjectOf(*m_Group)); }},
        {"reparent and reorder", [this] { SetParent(ObjectOf(*m_Images[0]), ObjectOf(*m_Group)); }},
        {"group alpha", [this] {
             SetParent(*m_Panel, ObjectOf(*m_Group));
             Build(*m_Canvas);
             m_Group->SetAlpha(0.2f);
         }},
        {"pop instruction", [this] {
             m_Images[1]->SetPopMaterialCount(1);
             m_Images[1]->SetPopMaterial(m_A, 0);
             m_Images[1]->SetHasPopInstruction(true);
         }},
        {"pop instruction off", [this] {
             m_Images[5]->SetPopMaterialCount(1);
             m_Images[5]->SetPopMaterial(m_B, 0);
             m_Images[5]->SetHasPopInstruction(true);
             Build(*m_Canvas);
             m_Images[5]->SetHasPopInstruction(false);
         }},
        // Every element after it changes place, its record carried along.
        {"add first", [this] { TransformOf(Image(Root(), 70)).SetSiblingIndex(0, true); }},
        {"move canvas and add", [this] {
             TransformOf(*m_Canvas).SetLocalPosition(Vector3f(7, -3, 2));
             Image(Root(), 100);
         }},
    };
    for (const Change& change : changes)
        for (bool markHierarchy : {false, true})
        {
            SCOPED_TRACE(testing::Message() << change.name << (markHierarchy ? ", list marked" : ""));
            MakeScene();
            change.apply();
            if (markHierarchy)
                m_Canvas->SetDirty(UI::kHierarchyDirty);
            Build(*m_Canvas);
            const BuiltCanvas kept = Capture();
            ExpectSameBuild(kept, BuildFromScratch());
        }
}

// A rebuild of the list that finds the hierarchy as it was reads the kept
// records instead of the objects: a record changed behind the renderer's
// back stays as it is, until the list is made afresh.
TEST_F(KeptElementListTest, AnUnchangedHierarchyKeepsItsRecords)
{
    const BuiltCanvas before = Capture();
    for (UI::CanvasRenderElement& record : m_Canvas->GetRenderData().m_Elements)
        record.color = ColorRGBAf(0, 0, 0, 1);
    m_Canvas->SetDirty(UI::kHierarchyDirty);
    Build(*m_Canvas);
    const BuiltCanvas kept = Capture();
    ASSERT_FALSE(kept.vertices.empty());
    for (const UI::CanvasVertex& vertex : kept.vertices)
        EXPECT_EQ(vertex.color[0] | vertex.color[1] | vertex.color[2], 0);
    ExpectSameBuild(BuildFromScratch(), before);
}

namespace
{
// A vertex of a hand-made mesh; its first UVs are its position.
struct MeshVertex
{
    float x, y, z;
    ColorRGBA32 color;
};

struct MeshPart
{
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> triangles;  // relative to the part's first vertex
};

// Mesh data of one sub-mesh per part; with `allChannels` also normals,
// tangents and second UVs (the vertex loop that reads every channel).
SharedMeshData* NewMeshOfParts(const std::vector<MeshPart>& parts, bool allChannels, AABB& bounds)
{
    constexpr UInt32 kBasic = 1u << kShaderChannelVertex | 1u << kShaderChannelColor | 1u << kShaderChannelTexCoord0;
    constexpr UInt32 kMore = 1u << kShaderChannelNormal | 1u << kShaderChannelTangent | 1u << kShaderChannelTexCoord1;
    UInt32 vertexCount = 0;
    for (const MeshPart& part : parts)
        vertexCount += UInt32(part.vertices.size());
    auto* data = KYVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault);
    VertexData& vertices = data->m_VertexData;
    vertices.Resize(vertexCount, kBasic | (allChannels ? kMore : 0), 0, SingleStreamLayout(), DefaultChannelFormats());
    auto channel = [&](int c, UInt32 v) {
        return reinterpret_cast<float*>(vertices.GetChannelPointer(c) + size_t(v) * vertices.GetChannelStride(c));
    };
    MinMaxAABB box;
    UInt32 first = 0;
    for (const MeshPart& part : parts)
    {
        for (UInt32 k = 0; k < part.vertices.size(); ++k)
        {
            const MeshVertex& in = part.vertices[k];
            const UInt32 v = first + k;
            const float position[3] = {in.x, in.y, in.z}, uv[2] = {in.x, in.y};
            std::memcpy(channel(kShaderChannelVertex, v), position, sizeof(position));
            std::memcpy(channel(kShaderChannelColor, v), &in.color, 4);
            std::memcpy(channel(kShaderChannelTexCoord0, v), uv, sizeof(uv));
            if (allChannels)
            {
                const float normal[3] = {0.6f, 0, -0.8f}, tangent[4] = {0, 1, 0, float(k % 2) * 2 - 1};
                const float uv1[2] = {in.y * 0.5f, float(k)};
                std::memcpy(channel(kShaderChannelNormal, v), normal, sizeof(normal));
                std::memcpy(channel(kShaderChannelTangent, v), tangent, sizeof(tangent));
                std::memcpy(channel(kShaderChannelTexCoord1, v), uv1, sizeof(uv1));
            }
            box.Encapsulate(Vector3f(in.x, in.y, in.z));
        }
        SubMesh subMesh;
        subMesh.firstByte = UInt32(data->m_IndexBuffer.size());
        subMesh.indexCount = UInt32(part.triangles.size());
        subMesh.firstVertex = first;
        subMesh.vertexCount = UInt32(part.vertices.size());
        for (uint16_t index : part.triangles)
        {
            const uint16_t absolute = uint16_t(index + first);
            const auto* bytes = reinterpret_cast<const UInt8*>(&absolute);
            data->m_IndexBuffer.insert(data->m_IndexBuffer.end(), bytes, bytes + 2);
        }
        data->m_SubMeshes.push_back(subMesh);
        first += UInt32(part.vertices.size());
    }
    bounds = box.ToAABB();
    return data;
}

// A grid of columns x rows vertices at the given x and y lines, quads between
// them: a nine-sliced image with 4 x 4 lines.
MeshPart GridPart(const std::vector<float>& xs, const std::vector<float>& ys, ColorRGBA32 color)
{
    MeshPart part;
    for (float y : ys)
        for (float x : xs)
            part.vertices.push_back({x, y, 0, color});
    const uint16_t columns = uint16_t(xs.size());
    for (size_t r = 0; r + 1 < ys.size(); ++r)
        for (uint16_t c = 0; c + 1 < columns; ++c)
        {
            const uint16_t a = uint16_t(r * columns + c), b = uint16_t(a + columns);
            part.triangles.insert(part.triangles.end(), {a, b, uint16_t(b + 1), uint16_t(b + 1), uint16_t(a + 1), a});
        }
    return part;
}

// Separate quads side by side, each of its own colour: tiles, or the glyphs of a line of text.
MeshPart QuadsPart(int count, float width, float height, float gap, uint8_t shade)
{
    MeshPart part;
    for (int q = 0; q < count; ++q)
    {
        const float x = float(q) * (width + gap);
        const ColorRGBA32 color{uint8_t(shade + q * 9), uint8_t(255 - q * 7), uint8_t(q * 31), uint8_t(200 + q)};
        for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {0.0f, height}, {width, height}, {width, 0.0f}})
            part.vertices.push_back({x + dx, dy, 0, color});
        const uint16_t f = uint16_t(4 * q);
        part.triangles.insert(part.triangles.end(), {f, uint16_t(f + 1), uint16_t(f + 2), uint16_t(f + 2),
                                                     uint16_t(f + 3), f});
    }
    return part;
}

// A radially filled image: a fan around its centre over the filled part of the circle.
MeshPart FanPart(int segments, float radius, float filled, ColorRGBA32 color)
{
    MeshPart part;
    part.vertices.push_back({0, 0, 0, color});
    for (int s = 0; s <= segments; ++s)
    {
        const float angle = filled * 6.2831853f * float(s) / float(segments);
        part.vertices.push_back({radius * std::cos(angle), radius * std::sin(angle), 0, color});
    }
    for (uint16_t s = 1; s <= segments; ++s)
        part.triangles.insert(part.triangles.end(), {0, s, uint16_t(s + 1)});
    return part;
}

// FNV-1a over the bytes.
uint64_t Fingerprint(uint64_t hash, const void* bytes, size_t size)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001B3ull;
    return hash;
}

class CanvasOutputTest : public CanvasBatchBuildTest
{
protected:
    CanvasRenderer& Renderer(Kyvex::GameObject& parent, const std::vector<MeshPart>& parts,
                             const std::vector<Kyvex::Material*>& materials, bool allChannels = false)
    {
        AABB bounds;
        SharedMeshData* mesh = NewMeshOfParts(parts, allChannels, bounds);
        return NewMeshRenderer(parent, mesh, bounds, materials);
    }
    static Transform& Place(Kyvex::Component& component, Vector3f position, Vector3f eulerDegrees = {},
                            Vector3f scale = {1, 1, 1})
    {
        auto& transform = *static_cast<Transform*>(ObjectOf(component).QueryTransform());
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(EulerToQuaternion(eulerDegrees * (3.14159265f / 180.0f)));
        transform.SetLocalScale(scale);
        return transform;
    }
    // The canvas's batches and the bytes of its buffers, after `hash`.
    uint64_t BuiltFingerprint(UI::Canvas& canvas, uint64_t hash = 0xCBF29CE484222325ull)
    {
        canvas.WaitForBatchJobs();
        const UI::CanvasRenderData& data = canvas.GetRenderData();
        const BatchSummary batches = SummariseBatches(canvas);
        const std::vector<UI::CanvasVertex> vertices = Vertices(canvas, size_t(data.m_VertexTotal));
        const std::vector<uint16_t> indices = Indices(canvas, size_t(data.m_IndexTotal));
        for (std::vector<SubBatchSummary> batch : batches)
        {
            // Instance IDs depend on what was made before: A and B as 0 and 1.
            for (SubBatchSummary& subBatch : batch)
                subBatch.material = subBatch.material == A() ? 0 : subBatch.material == B() ? 1 : subBatch.material;
            hash = Fingerprint(hash, batch.data(), batch.size() * sizeof(SubBatchSummary));
            hash = Fingerprint(hash, "|", 1);
        }
        hash = Fingerprint(hash, vertices.data(), vertices.size() * sizeof(UI::CanvasVertex));
        return Fingerprint(hash, indices.data(), indices.size() * sizeof(uint16_t));
    }
};
} // namespace

// The bytes a canvas of the shapes the UI draws gives, against the
// fingerprints the build gave before its vertex writing and ordering were
// reworked: sliced, tiled and radially filled images, a line of text, rotated
// and scaled elements, a mesh with every channel turned out of the canvas
// plane, an element of two sub-meshes with a pop instruction, overlaps across
// materials and textures, clip rectangles inside a nested canvas under a
// faded group (drawn by the nested canvas's own buffers), in gamma and in linear colour space, with and without workers,
// built afresh and kept.
TEST_F(CanvasOutputTest, BuildsGiveTheFingerprintsTheyGaveBefore)
{
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 2; ++i)
        textures.push_back(static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemDefault)));
    const ColorRGBA32 grey{128, 128, 128, 255}, blue{20, 60, 230, 180};
    CanvasRenderer& sliced = Renderer(Root(), {GridPart({0, 6, 44, 50}, {0, 8, 22, 30}, grey)}, {m_A});
    Place(sliced, {10, 20, 0}, {0, 0, 30}, {2, 0.5f, 1});
    sliced.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 0.75f));
    sliced.SetTexture(textures[0]);
    CanvasRenderer& tiled = Renderer(Root(), {QuadsPart(6, 16, 16, 0, 40)}, {m_A});
    Place(tiled, {30, 25, 0});
    tiled.SetTexture(textures[0]);
    tiled.EnableRectClipping(Rectf(35, 20, 60, 30));
    CanvasRenderer& filled = Renderer(Root(), {FanPart(9, 24, 0.7f, blue)}, {m_B});
    Place(filled, {60, 40, 0}, {0, 0, -75}, {1.5f, 1.5f, 1});
    CanvasRenderer& turned = Renderer(Root(), {GridPart({0, 10, 20}, {0, 10}, blue)}, {m_B}, true);
    Place(turned, {120, 10, 5}, {35, -20, 10}, {3, 1, 2});
    CanvasRenderer& twoParts = Renderer(Root(), {QuadsPart(2, 12, 12, 3, 90), FanPart(5, 8, 0.25f, grey)}, {m_A, m_B});
    Place(twoParts, {20, 60, 0});
    twoParts.SetPopMaterialCount(1);
    twoParts.SetPopMaterial(m_B, 0);
    twoParts.SetHasPopInstruction(true);
    Kyvex::GameObject& panel = NewUIObject("panel", &Root());
    AddGroup(panel, 0.5f);
    Place(*static_cast<Transform*>(panel.QueryTransform()), {200, 100, 0}, {0, 0, 12}, {0.8f, 1.25f, 1});
    UI::Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &panel);
    CanvasRenderer& text = Renderer(ObjectOf(nested), {QuadsPart(20, 7, 11, 1.5f, 10)}, {m_A});
    text.SetTexture(textures[1]);
    text.EnableRectClipping(Rectf(0, 0, 90, 40));
    CanvasRenderer& masked = Renderer(ObjectOf(nested), {GridPart({-5, 0, 30, 35}, {-5, 0, 20, 25}, grey)}, {m_A});
    masked.EnableRectClipping(Rectf(2, 2, 20, 15));
    Place(masked, {5, 5, 0}, {0, 0, 45});
    for (int i = 0; i < 40; ++i)  // overlapping neighbours, two materials and textures
    {
        CanvasRenderer& image = NewImage(Root(), {{0, 0, 14, 14, {uint8_t(i * 6), 90, uint8_t(255 - i), 255}}},
                                         {i % 3 ? m_A : m_B});
        Place(image, {float(i % 10) * 11, 150 + float(i / 10) * 11, 0});
        image.SetTexture(textures[size_t(i % 4 == 0)]);
    }

    std::vector<uint64_t> fingerprints;
    for (const bool linear : {false, true})
    {
        std::unique_ptr<MaterialTesting::LinearColorSpace> space;
        if (linear)
            space = std::make_unique<MaterialTesting::LinearColorSpace>();
        for (int workers : {-1, 4})
        {
            std::unique_ptr<ScopedJobScheduler> scheduler;
            if (workers >= 0)
                scheduler = std::make_unique<ScopedJobScheduler>(workers);
            for (const bool afresh : {true, false})
            {
                SCOPED_TRACE(testing::Message() << linear << " " << workers << " " << afresh);
                if (afresh)
                    m_Canvas->GetRenderData().Clear();
                m_Canvas->SetDirty(UI::kHierarchyDirty | UI::kRebatchDirty);
                Build(*m_Canvas);
                fingerprints.push_back(BuiltFingerprint(nested, BuiltFingerprint(*m_Canvas)));
            }
        }
    }
    const uint64_t gamma = fingerprints[0], linear = fingerprints[4];
    EXPECT_EQ(fingerprints, (std::vector<uint64_t>{gamma, gamma, gamma, gamma, linear, linear, linear, linear}));
    EXPECT_EQ(gamma, 13113338703343453365ull);
    EXPECT_EQ(linear, 9411166562579798476ull);
    for (Texture2D* texture : textures)
        DeleteSingleObject(texture);
}

// A canvas that holds only a nested canvas, faded in by a group on it from
// alpha 0: it builds again, so its placeholder brings the nested canvas's
// batch back on screen, although none of its own renderers changed.
TEST_F(CanvasBatchBuildTest, FadingInACanvasOfNestedCanvasesShowsThemAgain)
{
    UI::CanvasGroup& group = AddGroup(Root(), 0);
    Canvas& nested = NewCanvas("nested", UI::kRenderModeWorld, &Root());
    NewImage(ObjectOf(nested), {{0, 0, 10, 10}}, {m_A});
    Build(*m_Canvas);
    EXPECT_TRUE(SummariseBatches(*m_Canvas).empty());
    EXPECT_TRUE(SummariseBatches(nested).empty());
    group.SetAlpha(1.0f);
    Build(*m_Canvas);
    EXPECT_EQ(SummariseBatches(*m_Canvas), (BatchSummary{{{-1, 0, 0, 0, 0}}}));
    EXPECT_EQ(SummariseBatches(nested).size(), 1u);
}
