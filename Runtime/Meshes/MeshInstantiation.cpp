// The per-filter instance of a mesh behind a filter's script-side mesh: made
// on the first request by copying the shared mesh through its stored form,
// then handed out again for that filter.
#include <string>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializedFile/ObjectBytes.h"

Mesh* GetInstantiatedMesh(Mesh* mesh, Object& filter)
{
    if (mesh != nullptr && mesh->GetInstanceOwnerID() == filter.GetInstanceID())
        return mesh;
    // The player is always in play mode: instancing here is intended.
    if (mesh != nullptr && mesh->GetVertexCount() != 0)
    {
        Mesh* instance = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, mesh->GetMemoryLabel()));
        ObjectTransferTarget source(*mesh), destination(*instance);
        CopyObjectData(source, destination);
        instance->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        instance->SetInstanceOwnerID(filter.GetInstanceID());
        return instance;
    }
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, filter.GetMemoryLabel()));
    mesh->ResetToDefaults();
    mesh->SetName(filter.GetName());
    mesh->SetInstanceOwnerID(filter.GetInstanceID());
    mesh->AwakeAfterLoad(kDidLoadFilledByCode);
    return mesh;
}
