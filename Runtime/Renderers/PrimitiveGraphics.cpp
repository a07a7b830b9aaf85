/*
 * Connects the making of primitives to the built-in resources and the renderer classes by filling
 * in a set of hooks. Meshes and materials pass through the hooks as instance IDs, with 0 when the
 * resource is not found.
 */
#include "Runtime/Renderers/PrimitiveGraphics.h"

#include <algorithm>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Player/GameObjects/Primitives.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
int BuiltinResourceInstanceID(int classID, const char* name)
{
    const Object* resource = GetBuiltinResourceManager().GetResource(classID, name);
    return resource != nullptr ? resource->GetInstanceID() : 0;
}

int StandardMaterialInstanceID()
{
    const Kyvex::Material* material = Kyvex::Material::GetStandardMaterial();
    return material != nullptr ? material->GetInstanceID() : 0;
}
}

void InstallPrimitiveGraphics()
{
    PrimitiveHooks hooks;
    hooks.getBuiltinResource = BuiltinResourceInstanceID;
    // Setting the mesh on the filter also passes it to a MeshRenderer on the same object.
    hooks.setSharedMesh = [](Kyvex::Component& filter, int mesh) { static_cast<MeshFilter&>(filter).SetSharedMesh(mesh); };
    hooks.getDefaultStandardMaterial = StandardMaterialInstanceID;
    // Slots up to the one asked for are made when the renderer has fewer.
    hooks.setMaterialUnchecked = [](Kyvex::Component& component, int slot, int material) {
        Renderer& renderer = static_cast<Renderer&>(component);
        // Grows the slots but never shrinks them: slot 2 with one material gives max(1, 3) = 3,
        // slot 0 with four leaves 4.
        renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), slot + 1));
        renderer.SetMaterialUnchecked(material, slot);
    };
    SetPrimitiveHooks(hooks);
}
