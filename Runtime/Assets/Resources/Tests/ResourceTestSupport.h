#pragma once
// Stored stand-ins for the classes the resource tests put in files (shader,
// material, texture, font, script): the loading tests' labelled asset under
// other class IDs, so that each records its awake in the loading journal.
// They are registered, with the real ResourceManager, before the tests run.
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

template<int ID>
class ResourceStandIn : public TestMesh
{
public:
    static constexpr int kClassID = ID;
    using TestMesh::TestMesh;
    int GetClassID() const override { return ID; }
};

typedef ResourceStandIn<21> TestMaterial;
typedef ResourceStandIn<28> TestTexture2D;
typedef ResourceStandIn<48> TestShader;
typedef ResourceStandIn<115> TestMonoScript;
typedef ResourceStandIn<128> TestFont;
