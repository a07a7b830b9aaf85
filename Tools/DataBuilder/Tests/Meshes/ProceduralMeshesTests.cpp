// The builder's procedural meshes as the engine's bindings meet them.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"

// An animation curve "blendShape.<name>" finds its channel by the CRC-32 of
// the name, so the skinned cylinder's "bulge" must be stored under that hash.
TEST(ProceduralMeshes, TheSkinnedCylindersBlendShapeIsFoundByItsNameHash)
{
    BuiltMesh mesh = MakeProceduralMesh("skinned-cylinder", 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetBlendShapeData().GetChannelIndexByHash(CRC32OfText("bulge")), 0);
}
