// One canvas of 10,000 images (quads of 4 vertices and 6 indices) on a
// 100 x 100 grid, with 4 textures and 2 materials in 8 blocks; 30 % of the
// images (none at a block's edge) are larger than the grid pitch and overlap
// their neighbours in the block. Measured, on 0, 1 and
// 4 workers (UpdateBatches + WaitForBatchJobs): a full rebuild (the element
// list marked for a rebuild: the hierarchy walked, found as it was and the
// list kept, every batch built and all geometry written again), a
// structural rebuild (one renderer's pop instruction toggled, so that the
// list is made afresh and every renderer synced in full), a rebuild of the
// batches alone, and an update with nothing changed. The baseline: a plain loop that writes the
// same vertices and indices in hierarchy order from the same meshes and
// matrices, without ordering or merging. The counter "sub_batches" is the
// draw calls the canvas's batches make.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGeometry.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Tests/CanvasMeshFixtures.h"
#include "Runtime/UI/Tests/UITestRuntime.h"

namespace
{
constexpr int kImages = 10000;
constexpr int kColumns = 100;
constexpr float kPitch = 40, kSize = 36, kOverlappingSize = 60;
// Blocks of one material (top and bottom half) and one texture (a quarter
// of the width each): the 8 groups whose draw calls the ordering brings together.
constexpr int kBlockColumns = 25, kBlockRows = 50;

// The device (buffers in memory), the assets and the canvas, made once.
struct ImageCanvas
{
    TestGfxDevice device;
    std::vector<Object*> assets;
    UI::Canvas* canvas = nullptr;
    UI::CanvasRenderer* lastImage = nullptr;  // last in hierarchy order

    ImageCanvas()
    {
        SetGfxDevice(&device);
        std::vector<Kyvex::Material*> materials;
        std::vector<Texture2D*> textures;
        for (int i = 0; i < 2; ++i)
            materials.push_back(static_cast<Kyvex::Material*>(NewAsset(Kyvex::Material::kClassID)));
        for (int i = 0; i < 4; ++i)
            textures.push_back(static_cast<Texture2D*>(NewAsset(Texture2D::kClassID)));
        Kyvex::GameObject& root = CreateGameObject("canvas", "RectTransform", nullptr);
        root.SetActive(false);
        canvas = static_cast<UI::Canvas*>(AddComponentWithChecks(root, UI::Canvas::kClassID));
        canvas->SetRenderMode(UI::kRenderModeWorld);
        root.SetActive(true);
        auto* parent = static_cast<Transform*>(root.QueryTransform());
        for (int i = 0; i < kImages; ++i)
        {
            Kyvex::GameObject& image = CreateGameObject("image", "RectTransform", "CanvasRenderer", nullptr);
            auto* transform = static_cast<Transform*>(image.QueryTransform());
            transform->SetParent(parent, kLocalPositionStays);
            transform->SetLocalPosition(Vector3f(float(i % kColumns) * kPitch, float(i / kColumns) * kPitch, 0));
            const int column = i % kColumns, row = i / kColumns;
            // Overlaps stay inside a block of one material and texture.
            const bool blockEdge = column % kBlockColumns == kBlockColumns - 1 || row % kBlockRows == kBlockRows - 1;
            const float size = !blockEdge && (i * 7919) % 10 < 3 ? kOverlappingSize : kSize;
            auto& renderer =
                *static_cast<UI::CanvasRenderer*>(image.QueryComponentOfClass(UI::CanvasRenderer::kClassID));
            AABB bounds;
            renderer.SetSharedMesh(NewQuadMeshData({{0, 0, size, size, {255, uint8_t(i), 128, 255}}}, false, bounds),
                                   bounds);
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(materials[size_t(row / kBlockRows)], 0);
            renderer.SetTexture(textures[size_t(column / kBlockColumns)]);
            lastImage = &renderer;
        }
        Rebuild();
    }
    Object* NewAsset(int classID)
    {
        assets.push_back(Object::CreateByClassID(classID, 0, kMemBaseObject));
        return assets.back();
    }
    void Rebuild()
    {
        canvas->UpdateBatches(false);
        canvas->WaitForBatchJobs();
    }
};

ImageCanvas& Scene()
{
    static ImageCanvas* scene = new ImageCanvas;
    return *scene;
}

void Report(benchmark::State& state, ImageCanvas& scene)
{
    state.counters["sub_batches"] = double(scene.canvas->GetBatchData().usedSubBatches);
    state.counters["vertices"] = double(scene.canvas->GetRenderData().m_VertexTotal);
}

// Rebuilds after change(scene), on range(0) workers.
template<class Change>
void RebuildAfter(benchmark::State& state, Change change)
{
    ImageCanvas& scene = Scene();
    CreateJobScheduler(int32_t(state.range(0)));
    for (auto _ : state)
    {
        change(scene);
        scene.Rebuild();
    }
    Report(state, scene);
    DestroyJobScheduler();
}

void RebuildAfterMarking(benchmark::State& state, uint16_t flags)
{
    RebuildAfter(state, [flags](ImageCanvas& scene) { scene.canvas->SetDirty(flags); });
}

void BM_CanvasFullRebuild(benchmark::State& state) { RebuildAfterMarking(state, UI::kHierarchyDirty); }
BENCHMARK(BM_CanvasFullRebuild)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasStructuralRebuild(benchmark::State& state)
{
    RebuildAfter(state, [](ImageCanvas& scene) {
        scene.lastImage->SetHasPopInstruction(!scene.lastImage->GetHasPopInstruction());
    });
}
BENCHMARK(BM_CanvasStructuralRebuild)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasRebatch(benchmark::State& state) { RebuildAfterMarking(state, UI::kRebatchDirty); }
BENCHMARK(BM_CanvasRebatch)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasNothingDirty(benchmark::State& state) { RebuildAfterMarking(state, 0); }
BENCHMARK(BM_CanvasNothingDirty)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same vertices and indices written straight, element after element.
void BM_PlainVertexLoop(benchmark::State& state)
{
    ImageCanvas& scene = Scene();
    const std::vector<UI::CanvasRenderElement>& elements = scene.canvas->GetRenderData().m_Elements;
    std::vector<UI::CanvasVertex> vertices(size_t(scene.canvas->GetRenderData().m_VertexTotal));
    std::vector<uint16_t> indices(size_t(scene.canvas->GetRenderData().m_IndexTotal));
    for (auto _ : state)
    {
        size_t v = 0, x = 0;
        for (const UI::CanvasRenderElement& element : elements)
        {
            const SharedMeshData& mesh = *element.sharedMesh;
            const VertexData& data = mesh.m_VertexData;
            const UI::CanvasItemSubMesh& subMesh = element.subMeshes[0];
            const uint8_t* positions = data.GetChannelPointer(kShaderChannelVertex);
            const uint8_t* colors = data.GetChannelPointer(kShaderChannelColor);
            const uint8_t* uvs = data.GetChannelPointer(kShaderChannelTexCoord0);
            const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
            const Matrix4x4f& m = element.localToCanvas;
            const float tint[4] = {element.color.r, element.color.g, element.color.b, element.color.a};
            const size_t first = v;
            for (uint32_t i = 0; i < subMesh.vertexCount; ++i, ++v)
            {
                const auto* p = reinterpret_cast<const float*>(positions + i * stride);
                UI::CanvasVertex& out = vertices[v];
                out.position[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
                out.position[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
                out.position[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
                out.normal[0] = -m[8], out.normal[1] = -m[9], out.normal[2] = -m[10];
                const uint8_t* c = colors + i * stride;
                for (int k = 0; k < 4; ++k)
                    out.color[k] = UI::ColorByteFromUnit(float(c[k]) / 255.0f * tint[k]);
                std::memcpy(out.uv0, uvs + i * stride, sizeof(out.uv0));
                out.uv1[0] = out.uv1[1] = 0;
                out.tangent[0] = m[0], out.tangent[1] = m[1], out.tangent[2] = m[2], out.tangent[3] = -1;
            }
            const auto* source = reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data() + subMesh.firstIndexByte);
            for (uint32_t i = 0; i < subMesh.indexCount; ++i)
                indices[x++] = uint16_t(source[i] - subMesh.firstVertex + first);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_PlainVertexLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    StartUITestRuntime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
