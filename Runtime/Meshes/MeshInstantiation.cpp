// The per-filter instance of a mesh behind a filter's script-side mesh: made
// on the first request by copying the shared mesh through its stored form
// (an empty shared mesh too, since other filters may share it), or a new
// empty mesh when there is none; then handed out again for that filter.
#include <string>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializedFile/ObjectBytes.h"

Mesh* GetInstantiatedMesh(Mesh* mesh, Object& filter)
{
    if (mesh != nullptr && mesh->GetInstanceOwnerID() == filter.GetInstanceID())
        return mesh;
    // The player is always in play mode: instancing here is intended.
    if (mesh != nullptr)
    {
        Mesh* instance = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, mesh->GetMemoryLabel()));
        ObjectTransferTarget source(*mesh), destination(*instance);
        CopyObjectData(source, destination);
        instance->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        instance->SetInstanceOwnerID(filter.GetInstanceID());
        return instance;
    }
    Mesh* made = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, filter.GetMemoryLabel()));
    made->ResetToDefaults();
    made->SetName(filter.GetName());
    made->SetInstanceOwnerID(filter.GetInstanceID());
    made->AwakeAfterLoad(kDidLoadFilledByCode);
    return made;
}
