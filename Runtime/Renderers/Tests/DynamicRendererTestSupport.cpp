#include "Runtime/Renderers/Tests/DynamicRendererTestSupport.h"

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Graphics/DrawMeshNow.h"

namespace
{
Matrix4x4f gView;
bool gHasCamera = false;

bool CurrentView(Matrix4x4f& view)
{
    view = gView;
    return gHasCamera;
}
} // namespace

void DynamicRendererTest::SetUp()
{
    RendererTest::SetUp();
    for (int source : {0, 2, 3})
        channels.Add(source, source);
    SetCameraView(Matrix4x4f());
    SetCurrentCameraViewMatrixHook(CurrentView);
    ManagerContext& context = GetManagerContext();
    m_SavedTime = context.GetManager(kTimeManagerSlot);
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemDefault));
    m_Time->ResetToDefaults();
    context.SetManager(kTimeManagerSlot, m_Time);
}

void DynamicRendererTest::TearDown()
{
    RendererTest::TearDown();
    SetCurrentCameraViewMatrixHook(nullptr);
    GetManagerContext().SetManager(kTimeManagerSlot, m_SavedTime);
    DeleteSingleObject(m_Time);
}

void DynamicRendererTest::SetCameraView(const Matrix4x4f& view)
{
    gView = view;
    gHasCamera = true;
}

void DynamicRendererTest::SetNoCamera() { gHasCamera = false; }

DrawnChunk DynamicRendererTest::Drawn(size_t index) const
{
    DrawnChunk chunk;
    const DrawBuffersRange& range = device.drawnRanges.at(index);
    const VertexStreamSource& stream = device.drawnStreams.at(index);
    const auto& bytes = static_cast<const TestVertexBuffer*>(stream.buffer)->contents;
    chunk.stride = stream.stride;
    chunk.topology = range.topology;
    size_t first = range.firstVertex, count = range.vertexCount;
    if (const auto* indexBuffer = static_cast<const TestIndexBuffer*>(device.drawnIndexBuffers.at(index)))
    {
        const auto* indices = reinterpret_cast<const uint16_t*>(indexBuffer->contents.data() + range.firstIndexByte);
        chunk.indices.assign(indices, indices + range.indexCount);
        first = range.baseVertex;
        if (count == 0)
            count = bytes.size() / stream.stride - first;
    }
    chunk.vertices.assign(bytes.begin() + long(first * stream.stride),
                          bytes.begin() + long((first + count) * stream.stride));
    return chunk;
}
