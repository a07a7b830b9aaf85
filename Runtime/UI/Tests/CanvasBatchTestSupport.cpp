#include "Runtime/UI/Tests/CanvasBatchTestSupport.h"

#include <cstring>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

void RecordingGfxDevice::SetViewport(const RectInt& rect)
{
    calls.push_back("viewport");
    TestGfxDevice::SetViewport(rect);
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& m)
{
    calls.push_back("projection");
    TestGfxDevice::SetProjectionMatrix(m);
}

void RecordingGfxDevice::SetWorldMatrix(const Matrix4x4f& m)
{
    calls.push_back("world");
    TestGfxDevice::SetWorldMatrix(m);
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& m)
{
    calls.push_back("view");
    TestGfxDevice::SetViewMatrix(m);
}

void RecordingGfxDevice::SetShaderPropertyBlock(const ShaderPropertyBlock& block)
{
    calls.push_back("properties");
    blocks.push_back(block);
}

void RecordingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                     const VertexChannelBindings& bindings)
{
    calls.push_back("draw");
    TestGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, bindings);
}

void RecordingGfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count)
{
    geometryJobs.insert(geometryJobs.end(), jobs, jobs + count);
    TestGfxDevice::ScheduleGeometryJobs(function, jobs, count);
}

bool RecordingGfxDevice::HasGeometryJobRun(GeometryJobFence fence)
{
    return IsJobFenceComplete(m_GeometryJobs->InstanceOf(fence).jobFence);
}

ScopedJobScheduler::ScopedJobScheduler(int workers) { CreateJobScheduler(workers); }
ScopedJobScheduler::~ScopedJobScheduler() { DestroyJobScheduler(); }

namespace
{
constexpr UInt32 kPosition = 1u << kShaderChannelVertex, kNormal = 1u << kShaderChannelNormal,
                 kColor = 1u << kShaderChannelColor, kUV0 = 1u << kShaderChannelTexCoord0;

SharedMeshData* NewMeshData(UInt32 vertexCount, bool withNormals)
{
    auto* data = KYVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault);
    data->m_VertexData.Resize(vertexCount, kPosition | kColor | kUV0 | (withNormals ? kNormal : 0), 0,
                              SingleStreamLayout(), DefaultChannelFormats());
    return data;
}

template<class T>
T* Channel(SharedMeshData& data, int channel, UInt32 vertex)
{
    VertexData& vertices = data.m_VertexData;
    return reinterpret_cast<T*>(vertices.GetChannelPointer(channel) + size_t(vertex) * vertices.GetChannelStride(channel));
}

void SetVertex(SharedMeshData& data, UInt32 v, float x, float y, float z, ColorRGBA32 color, bool withNormals)
{
    float* position = Channel<float>(data, kShaderChannelVertex, v);
    position[0] = x, position[1] = y, position[2] = z;
    std::memcpy(Channel<UInt8>(data, kShaderChannelColor, v), &color, 4);
    float* uv = Channel<float>(data, kShaderChannelTexCoord0, v);
    uv[0] = x, uv[1] = y;
    if (withNormals)
    {
        float* normal = Channel<float>(data, kShaderChannelNormal, v);
        normal[0] = 0, normal[1] = 1, normal[2] = 0;
    }
}

void AddSubMesh(SharedMeshData& data, const std::vector<UInt16>& indices, UInt32 firstVertex, UInt32 vertexCount)
{
    SubMesh subMesh;
    subMesh.firstByte = UInt32(data.m_IndexBuffer.size());
    subMesh.indexCount = UInt32(indices.size());
    subMesh.firstVertex = firstVertex;
    subMesh.vertexCount = vertexCount;
    const auto* bytes = reinterpret_cast<const UInt8*>(indices.data());
    data.m_IndexBuffer.insert(data.m_IndexBuffer.end(), bytes, bytes + 2 * indices.size());
    data.m_SubMeshes.push_back(subMesh);
}
} // namespace

SharedMeshData* NewQuadMeshData(const std::vector<QuadSpec>& quads, bool withNormals, AABB& bounds)
{
    SharedMeshData* data = NewMeshData(UInt32(4 * quads.size()), withNormals);
    MinMaxAABB box;
    for (size_t q = 0; q < quads.size(); ++q)
    {
        const QuadSpec& quad = quads[q];
        const UInt32 first = UInt32(4 * q);
        SetVertex(*data, first + 0, quad.minX, quad.minY, quad.z, quad.color, withNormals);
        SetVertex(*data, first + 1, quad.minX, quad.maxY, quad.z, quad.color, withNormals);
        SetVertex(*data, first + 2, quad.maxX, quad.maxY, quad.z, quad.color, withNormals);
        SetVertex(*data, first + 3, quad.maxX, quad.minY, quad.z, quad.color, withNormals);
        const UInt16 f = UInt16(first);
        AddSubMesh(*data, {f, UInt16(f + 1), UInt16(f + 2), UInt16(f + 2), UInt16(f + 3), f}, first, 4);
        box.Encapsulate(Vector3f(quad.minX, quad.minY, quad.z));
        box.Encapsulate(Vector3f(quad.maxX, quad.maxY, quad.z));
    }
    bounds = box.ToAABB();
    return data;
}

SharedMeshData* NewLargeMeshData(int vertexCount, const QuadSpec& rect, AABB& bounds)
{
    SharedMeshData* data = NewMeshData(UInt32(vertexCount), false);
    for (int v = 0; v < vertexCount; ++v)
        SetVertex(*data, UInt32(v), v % 2 ? rect.maxX : rect.minX, v % 3 ? rect.maxY : rect.minY, 0, rect.color, false);
    AddSubMesh(*data, {0, 1, UInt16(vertexCount - 1)}, 0, UInt32(vertexCount));
    bounds = MinMaxAABB(Vector3f(rect.minX, rect.minY, 0), Vector3f(rect.maxX, rect.maxY, 0)).ToAABB();
    return data;
}

void CanvasBatchTest::SetUp()
{
    UITest::SetUp();
    SetGfxDevice(&device);
}

void CanvasBatchTest::TearDown()
{
    UITest::TearDown();
    for (Object* object : m_Assets)
        DeleteSingleObject(object);
    SetGfxDevice(nullptr);
    // The shared vertex formats keep declarations per device address; the next test's device may reuse it.
    CleanupMeshVertexFormatManager();
}

Kyvex::Material& CanvasBatchTest::NewMaterial()
{
    Object* material = Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault);
    m_Assets.push_back(material);
    return *static_cast<Kyvex::Material*>(material);
}

UI::CanvasRenderer& CanvasBatchTest::NewImage(Kyvex::GameObject& parent, const std::vector<QuadSpec>& quads,
                                              const std::vector<Kyvex::Material*>& materials, bool withNormals)
{
    UI::CanvasRenderer& renderer = NewRenderer("image", parent);
    AABB bounds;
    renderer.SetSharedMesh(NewQuadMeshData(quads, withNormals, bounds), bounds);
    renderer.SetMaterialCount(int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i)
        renderer.SetMaterial(materials[i], int(i));
    return renderer;
}

void CanvasBatchTest::Build(UI::Canvas& canvas)
{
    canvas.UpdateBatches(false);
    canvas.WaitForBatchJobs();
}

BatchSummary CanvasBatchTest::SummariseBatches(UI::Canvas& canvas)
{
    const UI::CanvasBatchData& data = canvas.GetBatchData();
    BatchSummary batches;
    for (const UI::CanvasBatch& batch : data.batches)
    {
        batches.emplace_back();
        if (batch.isNestedCanvas)
            batches.back().push_back({-1, 0, 0, 0, 0});
        for (int32_t i = batch.firstSubBatch; i < batch.firstSubBatch + batch.subBatchCount; ++i)
        {
            const DrawBuffersRange& range = data.subBatches[size_t(i)].drawRange;
            batches.back().push_back(
                {batch.materialID, range.firstIndexByte, range.indexCount, range.baseVertex, range.vertexCount});
        }
    }
    return batches;
}

std::vector<UI::CanvasVertex> CanvasBatchTest::Vertices(UI::Canvas& canvas, size_t count) const
{
    const auto* buffer = static_cast<const TestVertexBuffer*>(canvas.GetBatchData().vertexBuffer);
    std::vector<UI::CanvasVertex> vertices(count);
    std::memcpy(static_cast<void*>(vertices.data()), buffer->contents.data(),
                std::min(buffer->contents.size(), count * sizeof(UI::CanvasVertex)));
    return vertices;
}

std::vector<uint16_t> CanvasBatchTest::Indices(UI::Canvas& canvas, size_t count) const
{
    const auto* buffer = static_cast<const TestIndexBuffer*>(canvas.GetBatchData().indexBuffer);
    std::vector<uint16_t> indices(count);
    std::memcpy(indices.data(), buffer->contents.data(), std::min(buffer->contents.size(), count * sizeof(uint16_t)));
    return indices;
}
