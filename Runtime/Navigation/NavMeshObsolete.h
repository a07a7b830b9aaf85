#pragma once
// NavMeshObsolete (class 194): the navigation-mesh asset of an older format.
// Registered only so that old scenes still naming one load; it holds nothing
// but its name, and a NavMeshSettings that still points at one reports that
// the mesh must be baked again.
// Threading: as any asset.
#include "Runtime/Objects/Managers/NamedObject.h"

class NavMeshObsolete : public NamedObject
{
public:
    static constexpr int kClassID = 194;

    NavMeshObsolete(MemLabelIdentifier label, int mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "NavMeshObsolete"; }

    static void RegisterClass();
};
