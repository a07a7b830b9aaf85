/*
 * Test doubles and fixture helpers that let a test build a canvas and read back what batching and
 * drawing produced. The device overrides log their names in one shared call list, so a test can
 * check order across different kinds of call. The fixture turns quads into mesh data, hands that
 * to a renderer under a canvas and runs the batch build. The read-back helpers then look at the
 * canvas's batch data and buffers, so they must come after the build has been waited for.
 */
#include "Runtime/UI/Tests/CanvasBatchTestSupport.h"

#include <cstring>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshVertexFormat.h"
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

// Unlike the other logged calls this one is not passed on to the base device. The block is stored
// by value, so the nth stored block belongs to the nth "properties" entry.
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

void RecordingGfxDevice::ScheduleGeometryJobParts(GeometryJobPartFunc function, GeometryJobFunc finish,
                                                  GeometryJobData& job, uint32_t parts)
{
    // Copied before the base device receives the job by non-const reference, so the record holds
    // the request as it was made.
    geometryJobs.push_back(job);
    TestGfxDevice::ScheduleGeometryJobParts(function, finish, job, parts);
}

bool RecordingGfxDevice::HasGeometryJobRun(GeometryJobFence fence)
{
    return IsJobFenceComplete(m_GeometryJobs->InstanceOf(fence).jobFence);
}

ScopedJobScheduler::ScopedJobScheduler(int workers) { CreateJobScheduler(workers); }
ScopedJobScheduler::~ScopedJobScheduler() { DestroyJobScheduler(); }

void CanvasBatchTest::SetUp()
{
    UITest::SetUp();
    SetGfxDevice(&device);
}

void CanvasBatchTest::TearDown()
{
    UITest::TearDown();
    // The materials are deleted while the device is still installed; the global device pointer is
    // cleared only afterwards, because the device is a member and dies with the fixture.
    for (Object* object : m_Assets)
        DeleteSingleObject(object);
    SetGfxDevice(nullptr);
    // The shared vertex formats keep declarations per device address; the next test's device may reuse it.
    CleanupMeshVertexFormatManager();
}

Kyvex::Material& CanvasBatchTest::NewMaterial()
{
    Object* material = Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault);
    // The fixture owns the material from here on and deletes it in TearDown, so a test must not
    // delete it too.
    m_Assets.push_back(material);
    return *static_cast<Kyvex::Material*>(material);
}

UI::CanvasRenderer& CanvasBatchTest::NewImage(Kyvex::GameObject& parent, const std::vector<QuadSpec>& quads,
                                              const std::vector<Kyvex::Material*>& materials, bool withNormals)
{
    AABB bounds;
    SharedMeshData* mesh = NewQuadMeshData(quads, withNormals, bounds);
    return NewMeshRenderer(parent, mesh, bounds, materials);
}

UI::CanvasRenderer& CanvasBatchTest::NewMeshRenderer(Kyvex::GameObject& parent, SharedMeshData* mesh,
                                                     const AABB& bounds, const std::vector<Kyvex::Material*>& materials)
{
    UI::CanvasRenderer& renderer = NewRenderer("image", parent);
    renderer.SetSharedMesh(mesh, bounds);
    // The list gets its length before the loop fills slots 0 to size - 1.
    renderer.SetMaterialCount(int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i)
        renderer.SetMaterial(materials[i], int(i));
    return renderer;
}

void CanvasBatchTest::Build(UI::Canvas& canvas)
{
    canvas.UpdateBatches(false);
    // The buffers are filled by jobs, so reading them without this wait could see unfinished data.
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
        // Sub-batches of all batches share one array: firstSubBatch 3 with subBatchCount 2 reads
        // entries 3 and 4.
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
    // The cast holds only for buffers made by the test device, whose contents are plain memory.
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
    // The smaller byte size bounds the copy: with 12 bytes in the buffer and count 8, min(12, 16)
    // copies six indices and the last two stay 0.
    std::memcpy(indices.data(), buffer->contents.data(), std::min(buffer->contents.size(), count * sizeof(uint16_t)));
    return indices;
}
