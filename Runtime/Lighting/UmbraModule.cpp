/*
 * Implements the engine's occlusion culling interface on top of the kocc kit. Umbra pointers
 * handed out here are opaque handles: a tome handle points at bytes behind a private header, while
 * a visibility handle is a kocc::Visibility under another name. A camera pass creates
 * visibilities, queries them job by job and merges them into the first, whose occlusion buffer
 * then filters boxes, spheres and lights. Shadow passes build a caster region from that view
 * before culling casters with it. Lifecycle callbacks at the end create, publish and remove the
 * single module instance.
 */
#include "Runtime/Lighting/UmbraModule.h"

#include <algorithm>
#include <cstring>

#include "Kits/Occlusion/Query.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/OcclusionArea.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Lighting/SceneSettings.h"
#include "Runtime/Lighting/ShadowCulling.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

static_assert(sizeof(PackedPlanes4) == sizeof(kocc::PlaneBlock), "the kit reads the packed planes as they lie");
static_assert((kMaxCullingPlanes + 3) / 4 <= kocc::kMaxPlanes / 4, "the kit's buffer holds every culling plane");
static_assert(kocc::kCasterRegionBytes == 40960, "a work buffer holds one caster region");

namespace
{
// Must stay equal to the kit's caster region size asserted above, because the whole region is
// written into a buffer of this size.
constexpr size_t kShadowCasterWorkBufferSize = 40960;
// A tome's memory: this header, then its bytes (the handle points at them).
struct alignas(16) TomeHeader
{
    // Owned through the handle and released by UnloadTome. The 16-byte alignment also pads the
    // header to 16 bytes, so the bytes behind it keep that alignment relative to the block.
    kocc::Tome* tome = nullptr;
};

// Undoes the cast made by CreateVisibility, so it accepts only handles that came from there.
kocc::Visibility& KitVisibility(Umbra::Visibility* visibility)
{
    return *reinterpret_cast<kocc::Visibility*>(visibility);
}

// Expects the pointer GetOcclusionBuffer returns, which is the buffer member inside a
// kocc::Visibility.
const kocc::OcclusionBuffer& KitBuffer(const Umbra::OcclusionBuffer* buffer)
{
    return *reinterpret_cast<const kocc::OcclusionBuffer*>(buffer);
}

UmbraModule* g_Module = nullptr;
} // namespace

// Steps back over the header to find the kit's tome. This holds only for handles made by LoadTome;
// a pointer to raw tome bytes has no header in front of it.
const kocc::Tome* GetKitTome(const Umbra::Tome* tome)
{
    if (tome == nullptr)
        return nullptr;
    return reinterpret_cast<const TomeHeader*>(reinterpret_cast<const uint8_t*>(tome) - sizeof(TomeHeader))->tome;
}

// Parses the data with the kit, then copies the tome's bytes behind a header in a new block. The
// caller gets a pointer to the copy and must give it back through UnloadTome.
const Umbra::Tome* UmbraModule::LoadTome(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    kocc::Tome* tome = nullptr;
    // The kit takes a 32-bit size. Larger data is not truncated: it leaves tome null and ends in
    // the failure branch below.
    if (size <= UINT32_MAX)
    {
        Umbra::MemInputStream stream(bytes, static_cast<uint32_t>(size));
        tome = kocc::LoadTome(stream, static_cast<uint32_t>(size));
    }
    // A tome can be returned and still carry a bad status; it is released here because no handle
    // will ever refer to it.
    if (tome == nullptr || tome->status != kocc::kStatusOk)
    {
        kocc::FreeTome(tome);
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        return nullptr;
    }
    uint8_t* memory = static_cast<uint8_t*>(KYVEX_MALLOC(kMemCulling, sizeof(TomeHeader) + tome->bytes.size()));
    new (memory) TomeHeader{tome};
    std::memcpy(memory + sizeof(TomeHeader), tome->bytes.data(), tome->bytes.size());
    return reinterpret_cast<const Umbra::Tome*>(memory + sizeof(TomeHeader));
}

void UmbraModule::UnloadTome(const Umbra::Tome* tome)
{
    if (tome == nullptr)
        return;
    // The kit tome must go first, since the pointer to it sits in the block freed next. That block
    // starts one header before the handle.
    kocc::FreeTome(const_cast<kocc::Tome*>(GetKitTome(tome)));
    KYVEX_FREE(kMemCulling, const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(tome)) - sizeof(TomeHeader));
}

size_t UmbraModule::GetTomeSize(const Umbra::Tome* tome)
{
    const kocc::Tome* kit = GetKitTome(tome);
    // Counts the tome's bytes without the header in front of them; a null handle gives 0.
    return kit != nullptr && kit->status == kocc::kStatusOk ? kit->bytes.size() : 0;
}

int UmbraModule::GetObjectCount(const Umbra::Tome* tome)
{
    const kocc::Tome* kit = GetKitTome(tome);
    return kit != nullptr ? static_cast<int>(kit->objects.size()) : 0;
}

int UmbraModule::GetObjectUserID(const Umbra::Tome* tome, int object)
{
    const kocc::Tome* kit = GetKitTome(tome);
    // -1 answers both a missing tome and an index outside the object list.
    if (kit == nullptr || object < 0 || static_cast<size_t>(object) >= kit->objects.size())
        return -1;
    return kit->objects[static_cast<size_t>(object)].userID;
}

// Room for one light's caster region (Kits/Occlusion/Query.h).
Umbra::ShadowCasterWorkBuffer* UmbraModule::CreateShadowCasterWorkBuffer()
{
    void* buffer = KYVEX_MALLOC(kMemTempAlloc, kShadowCasterWorkBufferSize);
    // The buffer starts zeroed and is filled later by QueryShadowCasterRegion. It must be released
    // under the same temporary label, as DestroyShadowCasterWorkBuffer does.
    std::memset(buffer, 0, kShadowCasterWorkBufferSize);
    return static_cast<Umbra::ShadowCasterWorkBuffer*>(buffer);
}

void UmbraModule::DestroyShadowCasterWorkBuffer(Umbra::ShadowCasterWorkBuffer* buffer)
{
    KYVEX_FREE(kMemTempAlloc, buffer);
}

Umbra::OcclusionBuffer* UmbraModule::GetOcclusionBuffer(Umbra::Visibility* visibility)
{
    // Points into the visibility itself, so it is valid only until DestroyVisibility.
    return reinterpret_cast<Umbra::OcclusionBuffer*>(&KitVisibility(visibility).buffer);
}

// The object list is either the caller's index buffer, letting the query write straight into it,
// or one allocated here with room for all of the tome's objects.
Umbra::Visibility* UmbraModule::CreateVisibility(const Umbra::Tome* tome, int32_t* indexBuffer,
                                                 MemLabelIdentifier label)
{
    kocc::Visibility* visibility = KYVEX_NEW(kocc::Visibility, label)();
    // Has to be recorded before indexBuffer is replaced below, or the allocated case would no
    // longer be recognisable.
    visibility->ownsObjects = indexBuffer == nullptr;
    // At least one element is requested, so a null or empty tome does not lead to a zero-byte
    // allocation.
    if (indexBuffer == nullptr)
        indexBuffer = static_cast<int32_t*>(
            KYVEX_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * std::max<size_t>(1, GetObjectCount(tome))));
    visibility->objects = indexBuffer;
    return reinterpret_cast<Umbra::Visibility*>(visibility);
}

void UmbraModule::DestroyVisibility(Umbra::Visibility* visibility, int flags, MemLabelIdentifier label)
{
    if (visibility == nullptr)
        return;
    kocc::Visibility* kit = &KitVisibility(visibility);
    // Bit 0 of flags decides whether the list is freed; ownsObjects is not consulted. Set it only
    // for a list allocated under the temporary job label, such as the one CreateVisibility makes.
    if ((flags & 1) != 0)
        KYVEX_FREE(kMemTempJobAlloc, kit->objects);
    KYVEX_DELETE(kit, label);
}

// Gates are packed 32 to a word, so gate 37 is bit 5 of word 1. The index is the gate's position
// in the tome, the number CreateGateStates stores on the portal, and not the portal's place in the
// scene array. A missing tome is ignored quietly, while a bad index or null states log an error.
void UmbraModule::SetPortalState(const Umbra::Tome* tome, uint32_t* gateStates, int portalIndex, bool open)
{
    const kocc::Tome* kit = GetKitTome(tome);
    if (kit == nullptr)
        return;
    if (portalIndex < 0 || static_cast<size_t>(portalIndex) >= kit->gates.size() || gateStates == nullptr)
    {
        ErrorString("Invalid portal index");
        return;
    }
    uint32_t& word = gateStates[portalIndex / 32];
    const uint32_t bit = 1u << (portalIndex % 32);
    word = open ? word | bit : word & ~bit;
}

// Builds the bit array that queries read as occlusionGateStates and tells each matched portal its
// gate. The result is null without a tome, gates or portals; otherwise the caller receives memory
// allocated under kMemCulling.
uint32_t* UmbraModule::CreateGateStates()
{
    SceneSettings* settings = GetSceneSettings();
    const kocc::Tome* kit = settings != nullptr ? GetKitTome(settings->GetUmbraTome()) : nullptr;
    if (kit == nullptr || kit->gates.empty() || settings->GetPVSPortalsArray().empty())
        return nullptr;
    // Rounds up to whole words: 32 gates need one, 33 need two.
    const size_t words = (kit->gates.size() + 31) / 32;
    uint32_t* states = static_cast<uint32_t*>(KYVEX_MALLOC(kMemCulling, sizeof(uint32_t) * words));
    // Gates start closed, and one that no portal claims stays that way.
    std::memset(states, 0, sizeof(uint32_t) * words);
    const size_t objects = settings->GetPVSObjectsArray().size();
    const dynamic_array<PPtr<OcclusionPortal>>& portals = settings->GetPVSPortalsArray();
    for (size_t g = 0; g < kit->gates.size(); ++g)
    {
        // Unsigned: a user ID below the object count (or -1) names no portal.
        const size_t id = static_cast<uint32_t>(kit->gates[g].userID);
        // Portal IDs follow the object IDs. With 100 objects and 8 portals, ID 103 is portal 3,
        // while 99 and 108 are skipped; -1 becomes 4294967295 and fails the upper bound.
        if (id < objects || id - objects >= portals.size())
            continue;
        const size_t p = id - objects;
        OcclusionPortal* portal = portals[p].Resolve();
        if (portal == nullptr)
            continue;
        // Stored for closed portals too, since SetPortalState needs this index to open them later.
        portal->SetGateIndex(static_cast<int>(g));
        if (IsPortalOpen(*portal))
            states[g / 32] |= 1u << (g % 32);
    }
    return states;
}

// A light's box stays when the view's planes meet it; those with a screen
// rectangle must also touch a cell the view reached (or none). The lights
// without one follow the survivors.
void UmbraModule::CullLights(OcclusionLightCullingRecord& record, const JobBlockRange&)
{
    // Without a view there is nothing to test against, so the list is left as it came and all its
    // lights stay.
    if (record.visibility == nullptr || record.visibleCount == 0)
        return;
    const kocc::Visibility& view = KitVisibility(const_cast<Umbra::Visibility*>(record.visibility));
    // Unqueried lights belong after the queried ones, whose number is unknown until the loop ends,
    // so they wait here. Room for the full list covers the case where none are queried.
    uint32_t* setAside = static_cast<uint32_t*>(KYVEX_MALLOC(kMemTempJobAlloc, sizeof(uint32_t) * record.visibleCount));
    uint32_t kept = 0, asideCount = 0;
    for (uint32_t k = 0; k < record.visibleCount; ++k)
    {
        const uint32_t light = record.visible[k];
        const Sphere& sphere = record.spheres[light];
        const float center[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
        // The sphere is tested as its enclosing cube, which may keep a light slightly outside the
        // view but does not drop one whose sphere reaches in.
        const float extent[3] = {sphere.radius, sphere.radius, sphere.radius};
        if (!kocc::TestBox(view.buffer, center, extent))
            continue;
        // A null queried array means no light has a screen rectangle, so all survivors are set
        // aside.
        if (record.queried == nullptr || record.queried[light] == 0)
            setAside[asideCount++] = light;
        else if (view.tome == nullptr || kocc::TouchesReachedCells(*view.tome, view.buffer, center, extent))
            record.visible[kept++] = light;
    }
    // If {4, 7, 9, 2} all pass and only 7 and 2 were queried, the list becomes {7, 2, 4, 9}. Both
    // groups keep their relative order, and together they never exceed the original count.
    std::memcpy(record.visible + kept, setAside, sizeof(uint32_t) * asideCount);
    record.visibleCount = kept + asideCount;
    KYVEX_FREE(kMemTempJobAlloc, setAside);
}

// List 0 is the tome's objects: the region writes those that may cast. A
// node of the other lists stays when the region accepts its box.
int UmbraModule::CullShadowCasters(OcclusionShadowCullingRecord& record, JobBlockRange& range, int)
{
    const int32_t first = static_cast<int32_t>(range.startIndex);
    const int32_t count = static_cast<int32_t>(range.indexCount);
    // The kit writes into this block's own part of the index array, starting at first, just as the
    // loop below does.
    if (record.listIndex == kStaticRenderers)
        return kocc::CullStaticCasters(record.workBuffer, first, count, record.indices + first);
    int32_t written = 0;
    for (int32_t i = first; i < first + count; ++i)
    {
        const AABB& box = record.bounds[i];
        const float center[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
        const float extent[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
        // Survivors are packed at the start of the block's own slots, so blocks do not write over
        // one another. For first 64 and count 4, accepting nodes 65 and 67 writes them to slots 64
        // and 65 and returns 2; the gaps between blocks remain for the caller to close.
        if (kocc::CasterRegionAccepts(record.workBuffer, center, extent))
            record.indices[first + written++] = i;
    }
    return written;
}

void UmbraModule::MergeVisibility(SceneCullingOutput& output, const Umbra::Tome* tome,
                                  Umbra::Visibility* const* visibility, int count)
{
    // The first visibility collects the results of the others, so count must be at least 1.
    kocc::Visibility& first = KitVisibility(visibility[0]);
    if (count >= 2)
    {
        // One bit per tome object: 130 objects take three 64-bit words.
        const size_t words = (static_cast<size_t>(std::max(GetObjectCount(tome), 0)) + 63) / 64;
        uint64_t* seen = static_cast<uint64_t*>(KYVEX_MALLOC(kMemTempJobAlloc, sizeof(uint64_t) * std::max<size_t>(1, words)));
        std::memset(seen, 0, sizeof(uint64_t) * std::max<size_t>(1, words));
        // Marks what the first list already holds before the others are merged, because different
        // jobs may report the same object.
        for (int32_t k = 0; k < first.objectCount; ++k)
            seen[first.objects[k] / 64] |= 1ull << (first.objects[k] % 64);
        for (int j = 1; j < count; ++j)
            kocc::Merge(first, KitVisibility(visibility[j]), seen);
        KYVEX_FREE(kMemTempJobAlloc, seen);
    }
    // Only the count is passed on; the indices stay where first.objects points and are not copied.
    output.lists[kStaticRenderers].size = first.objectCount;
}

// Runs one job's share of the query. The return value is inverted from what one might expect: true
// means no usable result, either because the query failed or because there is no tome.
bool UmbraModule::QueryVisibility(Umbra::Visibility* visibility, const SceneCullingParameters& parameters, uint32_t,
                                  int jobIndex, int jobCount)
{
    const kocc::Tome* kit = GetKitTome(parameters.occlusionData);
    kocc::Visibility& result = KitVisibility(visibility);
    if (kit == nullptr)
    {
        // Resets the count so that a later MergeVisibility does not pick up stale objects.
        result.objectCount = 0;
        return true;
    }
    kocc::Camera camera;
    // The cast relies on the size check at the top: both plane types must keep the same layout.
    camera.planes = reinterpret_cast<const kocc::PlaneBlock*>(parameters.packedPlanes);
    camera.planeCount = parameters.packedPlaneCount;
    camera.position[0] = parameters.cullingPosition.x;
    camera.position[1] = parameters.cullingPosition.y;
    camera.position[2] = parameters.cullingPosition.z;
    return kocc::Query(*kit, parameters.occlusionGateStates, camera, jobIndex, jobCount, result) ==
           kocc::kStatusQueryFailed;
}

// The region that can cast onto what the camera sees: the light's caster
// planes and, for a directional light, the view's static objects and the
// receiver boxes the culling gathered.
int UmbraModule::QueryShadowCasterRegion(Umbra::ShadowCasterWorkBuffer* buffer, const Umbra::Visibility* camera,
                                         const SceneCullingParameters& light, const Vector3f& lightDirection,
                                         const Vector3f* receiverBoxes, int boxCount)
{
    if (buffer == nullptr || camera == nullptr)
        return kocc::kStatusQueryFailed;
    const kocc::Visibility& view = KitVisibility(const_cast<Umbra::Visibility*>(camera));
    const float direction[3] = {lightDirection.x, lightDirection.y, lightDirection.z};
    // A zero vector stands for a light without a direction, and the kit is then passed null. The
    // limit applies to the squared length, so it corresponds to a length of 1e-6.
    const bool directional = SqrMagnitude(lightDirection) > 1e-12f;
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "box pairs are read as floats");
    // Boxes travel as Vector3f pairs seen as plain floats. The count is forced to 0 when the array
    // is null, whatever boxCount says.
    kocc::BuildCasterRegion(buffer, view, reinterpret_cast<const kocc::PlaneBlock*>(light.packedPlanes),
                            light.packedPlaneCount, directional ? direction : nullptr,
                            reinterpret_cast<const float*>(receiverBoxes), receiverBoxes != nullptr ? boxCount : 0);
    return kocc::kStatusOk;
}

// Shrinks the list in place. The write position never passes the read position, so no unread index
// is lost and the order is kept. Bounds are looked up by the stored index, not by the place in the
// list.
void UmbraModule::TestBoxes(const AABB* bounds, const Umbra::OcclusionBuffer* buffer, IndexList& list)
{
    const kocc::OcclusionBuffer& view = KitBuffer(buffer);
    int32_t kept = 0;
    for (int32_t k = 0; k < list.size; ++k)
    {
        const AABB& box = bounds[list.indices[k]];
        const float center[3] = {box.m_Center.x, box.m_Center.y, box.m_Center.z};
        const float extent[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
        if (kocc::TestBox(view, center, extent))
            list.indices[kept++] = list.indices[k];
    }
    list.size = kept;
}

// Sets the mask bits for spheres in [first, end) that pass. With clear false, a failing sphere
// keeps its earlier bits, so calls for several views add up; with clear true, the bits reflect
// this call alone. State 5 with mask 4 becomes 1 when the sphere fails and clear is set.
void UmbraModule::TestSpheres(const Sphere* spheres, const Umbra::OcclusionBuffer* buffer, int first, int end,
                              uint8_t* states, uint8_t mask, bool clear)
{
    const kocc::OcclusionBuffer& view = KitBuffer(buffer);
    for (int i = first; i < end; ++i)
    {
        const float center[3] = {spheres[i].center.x, spheres[i].center.y, spheres[i].center.z};
        if (kocc::TestSphere(view, center, spheres[i].radius))
            states[i] |= mask;
        else if (clear)
            states[i] &= static_cast<uint8_t>(~mask);
    }
}

void InitializeOcclusionCullingModule()
{
    // A repeated call keeps the existing instance instead of leaking it and publishing a second
    // one.
    if (g_Module != nullptr)
        return;
    g_Module = KYVEX_NEW(UmbraModule, kMemCulling)();
    SetIUmbra(g_Module);
}

void CleanupOcclusionCullingModule()
{
    // Withdraws the interface only while it still points at this module, leaving any replacement
    // in place. This comes before the delete so that the published pointer never dangles.
    if (GetIUmbra() == g_Module)
        SetIUmbra(nullptr);
    KYVEX_DELETE(g_Module, kMemCulling);
    // Lets a later InitializeOcclusionCullingModule create the module afresh.
    g_Module = nullptr;
}

void RegisterOcclusionCullingClasses()
{
    RegisterClassCallbacks(SceneSettings::kClassID, SceneSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(OcclusionPortal::kClassID, OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(OcclusionArea::kClassID, OcclusionArea::RegisterClass, [] {}, nullptr, [] {});
}

// Only hands over callbacks: the module object does not exist until
// InitializeOcclusionCullingModule runs, and the classes are registered when the registerClasses
// callbacks are invoked.
void RegisterOcclusionCullingModule()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    DeclareEngineModule(callbacks, kModuleOcclusionCulling, InitializeOcclusionCullingModule,
                        CleanupOcclusionCullingModule);
    callbacks.registerClasses.Register(RegisterOcclusionCullingClasses);
}
