// Bindings of KyvexEngine.Renderer: the enabled flag, the material slots
// (shared, and the renderer's own instances made on first read), world
// bounds, sorting and the baked lightmap index; of KyvexEngine.Skybox: its material; and of
// KyvexEngine.OcclusionPortal: its open state.
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Lighting/OcclusionPortal.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererBoundsQueries.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Common receiver lookup for the Renderer bindings; the Skybox and OcclusionPortal ones do their
// own with their own type.
Renderer& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Renderer>(self); }

// Booleans cross the script boundary as one byte, here and in the setter, which takes any nonzero
// value as true.
uint8_t Renderer_get_enabled(ScriptingObjectPtr self) { return Self(self).GetEnabled(); }
void Renderer_set_enabled(ScriptingObjectPtr self, uint8_t enabled) { Self(self).SetEnabled(enabled != 0); }

// Reading has a side effect: the first read puts the renderer's own instance in slot 0. Use
// get_sharedMaterial to look at the slot without that.
ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self) { return ScriptingWrapperFor(Self(self).GetMaterialInstance(0)); }

// Every slot is instanced.
ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self)
{
    Renderer& renderer = Self(self);
    // Read once, so the array length and the loop agree. With no slots, an array of length 0 is
    // requested and the loop does not run.
    const int count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = ScriptingArrayNew(GetScriptingClassIDTable().ClassIDToScriptingClass(Kyvex::Material::kClassID),
                                                sizeof(ScriptingObjectPtr), count);
    for (int slot = 0; slot < count; ++slot)
        ScriptingArraySetObject(array, static_cast<size_t>(slot), ScriptingWrapperFor(renderer.GetMaterialInstance(slot)));
    return array;
}

ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    const Renderer& renderer = Self(self);
    // The count is tested first because slot 0 may not exist. GetMaterial yields an instance ID,
    // which is turned into a wrapper directly, so no instance of the material is made.
    return renderer.GetMaterialCount() == 0 ? nullptr : ScriptingWrapperForInstanceID(renderer.GetMaterial(0));
}

// Slot 0 takes the script object's instance ID as it is; other slots stay.
void Renderer_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = Self(self);
    // The slot has to exist before the unchecked write below. A renderer with no slots grows to
    // one; one with three keeps all three and only the first changes.
    if (renderer.GetMaterialCount() < 1)
        renderer.SetMaterialCount(1);
    // The ID is stored without being resolved, unlike in the array setter, which replaces an ID
    // that resolves to nothing with 0.
    renderer.SetMaterialUnchecked(ScriptingObjectGetInstanceID(material), 0);
}

// One slot per element, each the element's material or none.
void Renderer_set_sharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    // Tested before the slots are touched, so a null array leaves the renderer as it was.
    if (materials == nullptr)
        ScriptingRaiseNullException("material array is null");
    Renderer& renderer = Self(self);
    const uint32_t count = ScriptingArrayLength(materials);
    // Resizing comes first so that slots 0 to count - 1 exist for the unchecked writes in the
    // loop. An empty array leaves the renderer with no slots.
    renderer.SetMaterialCount(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        PPtr<Kyvex::Material> reference;
        reference.SetInstanceID(ScriptingObjectGetInstanceID(ScriptingArrayGetObject(materials, i)));
        // Resolving filters out references to materials that are gone. If the second of three
        // elements is gone, the slots receive the first ID, 0 and the third ID, so the others keep
        // their positions.
        const Kyvex::Material* material = reference.Resolve();
        renderer.SetMaterialUnchecked(material != nullptr ? material->GetInstanceID() : 0, static_cast<int>(i));
    }
}

// The bounds of the game object's first renderer; all zeros when it has
// none or an empty box.
void Renderer_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    // A renderer without a game object also gives the zero box; the test must precede the
    // dereference.
    const Kyvex::GameObject* gameObject = Self(self).GetGameObject();
    *out = gameObject != nullptr ? GetRendererWorldAABB(*gameObject) : AABB::zero;
}

int Renderer_get_sortingLayerID(ScriptingObjectPtr self) { return Self(self).GetSortingLayerID(); }
// The baked lightmap's index (0xFFFE and 0xFFFF: none).
int Renderer_get_lightmapIndex(ScriptingObjectPtr self) { return Self(self).GetLightmapIndex(kStaticLightmap); }
int Renderer_get_sortingOrder(ScriptingObjectPtr self) { return Self(self).GetSortingOrder(); }

ScriptingObjectPtr Skybox_get_material(ScriptingObjectPtr self)
{
    // Returns the material the skybox refers to; no instance is made here, unlike in
    // Renderer_get_material.
    return ScriptingWrapperFor(ScriptingGetNativeReceiver<Skybox>(self).GetMaterial());
}

// A material wrapper without a native object stores none.
void Skybox_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Skybox& skybox = ScriptingGetNativeReceiver<Skybox>(self);
    PPtr<Kyvex::Material> reference;
    // The wrapper's ID is resolved through a PPtr, so SetMaterial receives either a material that
    // was found or null.
    reference.SetInstanceID(ScriptingObjectGetInstanceID(material));
    skybox.SetMaterial(reference.Resolve());
}

uint8_t OcclusionPortal_get_open(ScriptingObjectPtr self)
{
    // Spelled out as 1 or 0 because the script reads the result as a byte.
    return ScriptingGetNativeReceiver<OcclusionPortal>(self).GetOpen() ? 1 : 0;
}

// Takes effect on the gate at once: the next cull sees it.
void OcclusionPortal_set_open(ScriptingObjectPtr self, uint8_t open)
{
    ScriptingGetNativeReceiver<OcclusionPortal>(self).SetOpen(open != 0);
}
} // namespace

void RegisterRendererBindings()
{
    const struct
    {
        // Names get the Renderer prefix in the loop. set_material and set_sharedMaterial share one
        // function, so assigning through either property stores the given material itself and
        // makes no instance; only the getters differ.
        const char* name;
        const void* function;
    } bindings[] = {
        {"get_enabled", SCRIPTING_BINDING(Renderer_get_enabled)},
        {"set_enabled", SCRIPTING_BINDING(Renderer_set_enabled)},
        {"get_material", SCRIPTING_BINDING(Renderer_get_material)},
        {"set_material", SCRIPTING_BINDING(Renderer_set_sharedMaterial)},
        {"get_materials", SCRIPTING_BINDING(Renderer_get_materials)},
        {"get_sharedMaterial", SCRIPTING_BINDING(Renderer_get_sharedMaterial)},
        {"set_sharedMaterial", SCRIPTING_BINDING(Renderer_set_sharedMaterial)},
        {"set_sharedMaterials", SCRIPTING_BINDING(Renderer_set_sharedMaterials)},
        {"INTERNAL_get_bounds", SCRIPTING_BINDING(Renderer_get_bounds)},
        {"get_sortingLayerID", SCRIPTING_BINDING(Renderer_get_sortingLayerID)},
        {"get_sortingOrder", SCRIPTING_BINDING(Renderer_get_sortingOrder)},
        {"get_lightmapIndex", SCRIPTING_BINDING(Renderer_get_lightmapIndex)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Renderer::") + binding.name).c_str(), binding.function);
    // These belong to other script classes, so they stay out of the table, whose loop would give
    // them the Renderer prefix.
    ScriptingAddInternalCall("KyvexEngine.Skybox::get_material", SCRIPTING_BINDING(Skybox_get_material));
    ScriptingAddInternalCall("KyvexEngine.Skybox::set_material", SCRIPTING_BINDING(Skybox_set_material));
    ScriptingAddInternalCall("KyvexEngine.OcclusionPortal::get_open", SCRIPTING_BINDING(OcclusionPortal_get_open));
    ScriptingAddInternalCall("KyvexEngine.OcclusionPortal::set_open", SCRIPTING_BINDING(OcclusionPortal_set_open));
}
