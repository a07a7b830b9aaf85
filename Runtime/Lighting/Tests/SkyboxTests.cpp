/*
 * Checks Skybox's serialized layout, then its behaviour across a write and a read. Objects come
 * from the class registry through Make and are deleted by hand, since nothing else in the tests
 * owns them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"

namespace
{
template<class T>
T& Make(int classID)
{
    return *static_cast<T*>(Object::CreateByClassID(classID, 0, kMemDefault));
}

TEST(Skybox, StoredFormIsTheBehaviourThenTheMaterialReference)
{
    Skybox& skybox = Make<Skybox>(Skybox::kClassID);
    TypeTree tree;
    skybox.BuildTypeTree(tree, 0);
    // The root's 25 bytes are 12 + 1 + 12: the alignment after m_Enabled is a flag and adds
    // nothing to the size.
    const std::vector<std::string> expected = {
        "Base Skybox 25",
        "  m_GameObject PPtr<GameObject> 12 0x10041",
        "    m_FileID int 4 0x10041",
        "    m_PathID SInt64 8 0x10041",
        "  m_Enabled UInt8 1 align 0x101",
        "  m_CustomSkybox PPtr<Material> 12 0x800",
        "    m_FileID int 4 0x801",
        "    m_PathID SInt64 8 0x801",
    };
    EXPECT_EQ(DescribeTypeTree(tree), expected);
    DeleteSingleObject(&skybox);
}

TEST(Skybox, MaterialAndEnabledFlagSurviveAStreamRoundTrip)
{
    auto& material = Make<Kyvex::Material>(Kyvex::Material::kClassID);
    Skybox& written = Make<Skybox>(Skybox::kClassID);
    EXPECT_TRUE(written.GetEnabled());
    EXPECT_EQ(written.GetMaterial(), nullptr);
    written.SetMaterial(&material);
    written.SetEnabled(false);
    Skybox& read = Make<Skybox>(Skybox::kClassID);
    const std::vector<UInt8> bytes = WriteStream(written);
    // Comparing the consumed count with the stream's size catches a field that is written but not
    // read back.
    EXPECT_EQ(ReadStream(bytes, read), bytes.size());
    // The reference resolves to the same live object, so the material must outlive the read.
    EXPECT_EQ(read.GetMaterial(), &material);
    EXPECT_FALSE(read.GetEnabled());

    read.SetMaterial(nullptr);
    EXPECT_EQ(read.GetMaterial(), nullptr);
    DeleteSingleObject(&read);
    DeleteSingleObject(&written);
    DeleteSingleObject(&material);
}
} // namespace
