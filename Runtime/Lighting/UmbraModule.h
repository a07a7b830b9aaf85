#pragma once
// The occlusion-culling module: the engine's IUmbra over the cells-and-
// portals kit (Kits/Occlusion). A tome handle points at the tome's bytes
// (GetTomeSize of them), which the scene settings write back unchanged;
// visibility objects and occlusion buffers are the kit's records.
//
// Threading: as IUmbra says. Ownership: the module object is made by the
// module's initialise callback (kMemCulling, 16-byte aligned) and freed by
// its clean-up callback, which also install and remove it as GetIUmbra().
#include <cstdint>

#include "Kits/Occlusion/Tome.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace Umbra
{
// A kit input stream over bytes in memory: reads min(n, left) bytes, a null
// destination skips them.
using MemInputStream = kocc::MemoryStream;
}

class UmbraModule final : public IUmbra
{
public:
    const Umbra::Tome* LoadTome(const uint8_t* bytes, size_t size) override;
    void UnloadTome(const Umbra::Tome* tome) override;
    size_t GetTomeSize(const Umbra::Tome* tome) override;
    int GetObjectCount(const Umbra::Tome* tome) override;
    int GetObjectUserID(const Umbra::Tome* tome, int object) override;
    Umbra::ShadowCasterWorkBuffer* CreateShadowCasterWorkBuffer() override;
    void DestroyShadowCasterWorkBuffer(Umbra::ShadowCasterWorkBuffer* buffer) override;
    Umbra::OcclusionBuffer* GetOcclusionBuffer(Umbra::Visibility* visibility) override;
    Umbra::Visibility* CreateVisibility(const Umbra::Tome* tome, int32_t* indexBuffer,
                                        MemLabelIdentifier label) override;
    void DestroyVisibility(Umbra::Visibility* visibility, int flags, MemLabelIdentifier label) override;
    void SetPortalState(const Umbra::Tome* tome, uint32_t* gateStates, int portalIndex, bool open) override;
    uint32_t* CreateGateStates() override;
    void CullLights(OcclusionLightCullingRecord& record, const JobBlockRange& range) override;
    int CullShadowCasters(OcclusionShadowCullingRecord& record, JobBlockRange& range, int jobIndex) override;
    void MergeVisibility(SceneCullingOutput& output, const Umbra::Tome* tome, Umbra::Visibility* const* visibility,
                         int count) override;
    bool QueryVisibility(Umbra::Visibility* visibility, const SceneCullingParameters& parameters,
                         uint32_t queryFlags, int jobIndex, int jobCount) override;
    int QueryShadowCasterRegion(Umbra::ShadowCasterWorkBuffer* buffer, const Umbra::Visibility* cameraVisibility,
                                const SceneCullingParameters& lightParameters, const Vector3f& lightDirection,
                                const Vector3f* receiverBoxes, int boxCount) override;
    void TestBoxes(const AABB* bounds, const Umbra::OcclusionBuffer* buffer, IndexList& list) override;
    void TestSpheres(const Sphere* spheres, const Umbra::OcclusionBuffer* buffer, int first, int end,
                     uint8_t* states, uint8_t mask, bool clear) override;
};

// The kit's tome behind a handle (null for null).
const kocc::Tome* GetKitTome(const Umbra::Tome* tome);

// Declares the module (initialise: make and install it; clean-up: remove
// and free it) and hooks its classes (the scene settings, portals and
// areas) into the class registration.
void RegisterOcclusionCullingModule();
void RegisterOcclusionCullingClasses();
void InitializeOcclusionCullingModule();
void CleanupOcclusionCullingModule();
