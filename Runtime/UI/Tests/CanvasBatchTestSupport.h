#pragma once
// Fixtures of the batching, geometry and drawing tests: a recording device
// whose mapped buffers are plain memory (so the geometry job's bytes can be
// read back) and which logs the calls drawing makes, mesh data built in
// code, a job scheduler for a test's lifetime, and a fixture with the device
// installed, materials, and images placed by their mesh's rectangle.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasGeometry.h"
#include "Runtime/UI/Tests/CanvasMeshFixtures.h"
#include "Runtime/UI/Tests/UITestSupport.h"

// Logs, in order: "viewport", "projection", "world", "view", "properties"
// (the block is kept too) and "draw"; keeps every geometry job request.
class RecordingGfxDevice : public TestGfxDevice
{
public:
    // Loads "gles3" programs once the caps report them; passes hand it their values packed.
    RecordingGfxDevice()
    {
        SetRenderer(11);
        m_SupportsThreadableShaders = true;
    }
    void SetViewport(const RectInt& rect) override;
    void SetProjectionMatrix(const Matrix4x4f& m) override;
    void SetWorldMatrix(const Matrix4x4f& m) override;
    void SetViewMatrix(const Matrix4x4f& m) override;
    void SetShaderPropertyBlock(const ShaderPropertyBlock& block) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexChannelBindings& bindings) override;
    void ScheduleGeometryJobParts(GeometryJobPartFunc function, GeometryJobFunc finish, GeometryJobData& job,
                                  uint32_t parts) override;
    // Whether the job of a live fence has run, without waiting for it.
    bool HasGeometryJobRun(GeometryJobFence fence);

    std::vector<std::string> calls;
    std::vector<ShaderPropertyBlock> blocks;
    std::vector<GeometryJobData> geometryJobs;
};

// The job scheduler with `workers` workers while alive.
class ScopedJobScheduler
{
public:
    explicit ScopedJobScheduler(int workers);
    ~ScopedJobScheduler();
};

struct SubBatchSummary
{
    int material;
    uint32_t firstIndexByte, indexCount, baseVertex, vertexCount;
    bool operator==(const SubBatchSummary&) const = default;
};
using BatchSummary = std::vector<std::vector<SubBatchSummary>>;

class CanvasBatchTest : public UITest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Kyvex::Material& NewMaterial();
    // A renderer under `parent` drawing the quads (one sub-mesh each) with
    // the materials, at the parent's origin.
    UI::CanvasRenderer& NewImage(Kyvex::GameObject& parent, const std::vector<QuadSpec>& quads,
                                 const std::vector<Kyvex::Material*>& materials, bool withNormals = false);
    // A renderer under `parent` drawing the mesh data (its reference handed
    // on to the renderer) with the materials, at the parent's origin.
    UI::CanvasRenderer& NewMeshRenderer(Kyvex::GameObject& parent, SharedMeshData* mesh, const AABB& bounds,
                                        const std::vector<Kyvex::Material*>& materials);
    // Rebuilds and waits.
    static void Build(UI::Canvas& canvas);

    // Each batch's sub-batches; a placeholder batch as one entry of material -1.
    static BatchSummary SummariseBatches(UI::Canvas& canvas);
    std::vector<UI::CanvasVertex> Vertices(UI::Canvas& canvas, size_t count) const;
    std::vector<uint16_t> Indices(UI::Canvas& canvas, size_t count) const;

    RecordingGfxDevice device;

private:
    std::vector<Object*> m_Assets;
};
