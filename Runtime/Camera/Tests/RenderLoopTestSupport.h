#pragma once
// Shared fixtures of the batch renderer and one-frame renderer tests: a
// renderer that records its draws, and the mesh, build-settings and texture
// classes registered once for the process.
#include <string>
#include <vector>

#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"

class RecordingRenderer : public BaseRenderer
{
public:
    RecordingRenderer(std::vector<std::string>& log, const char* name, uint8_t type = kRendererMesh,
                      bool canBatch = true)
        : BaseRenderer(type), m_Log(log), m_Name(name), m_CanBatch(canBatch)
    {
    }
    void Render(GfxDevice&, int subMesh, const VertexChannelBindings&) override
    {
        m_Log.push_back(m_Name + " render " + std::to_string(subMesh));
    }
    bool CanBatch() const override { return m_CanBatch; }
    void RenderMultiple(GfxDevice&, const BatchRun& run, const VertexChannelBindings&) override
    {
        std::string entry = m_Name + " multiple";
        for (uint32_t i = 0; i < run.count; ++i)
            entry += " " + std::to_string(run.instances[i].subMeshIndex);
        m_Log.push_back(entry + " batching " + std::to_string(run.dynamicBatching));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    int GetMaterial(int) const override { return 0; }
    void UpdateTransformInfo() override {}
    void SetLightmap(uint16_t index, const Vector4f& st)
    {
        m_LightmapIndex[kStaticLightmap] = index;
        m_LightmapST[kStaticLightmap] = st;
    }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
    bool m_CanBatch;
};

// A mesh (class registered once) freed with the returned pointer.
struct MeshDeleter
{
    void operator()(Mesh* mesh) const;
};
std::unique_ptr<Mesh, MeshDeleter> NewTestMesh(int subMeshes);
