/*
 * Checks how a PhysicMaterial's fields reach the kit material it owns and how they survive
 * storage. The tests set fields directly and call AwakeAfterLoad(), the step that pushes them into
 * the kit, so a test that reads a kit value starts physics first. The storage test needs no kit:
 * it reads a hand-made record, then sends the result through three stream paths and compares text
 * descriptions. The last test uses up the kit's material limit to reach the failure path.
 */
#include <gtest/gtest.h>

#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

namespace
{
using PhysicMaterialTest = PhysicsTest;

// A material stored under the field's older name.
struct StoredBouncyness
{
    std::string name = "old";
    float dynamicFriction = 0.2f, staticFriction = 0.3f, bouncyness = 0.4f;
    // The two modes differ, so a read that mixed them up would leave bounceCombine at 1 instead of
    // 3.
    SInt32 frictionCombine = 1, bounceCombine = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        // This key is the point of the record: the value stored under it has to arrive in
        // PhysicMaterial::bounciness.
        transfer.Transfer(bouncyness, "bouncyness");
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
    }
};

TEST_F(PhysicMaterialTest, BouncinessIsAppliedClampedAndStoredAsGiven)
{
    StartPhysics();
    struct Case
    {
        float bounciness, restitution;
        SInt32 combine;
    } const cases[] = {{1.7f, 1.0f, 0}, {-0.2f, 0.0f, 1}, {0.5f, 0.5f, 2}, {1.0f, 1.0f, 3}};
    for (const Case& c : cases)
    {
        PhysicMaterial& material = New<PhysicMaterial>();
        material.bounciness = c.bounciness;
        material.frictionCombine = c.combine;
        material.bounceCombine = c.combine;
        material.AwakeAfterLoad(0);
        ASSERT_NE(nullptr, material.GetKitMaterial());
        EXPECT_EQ(c.restitution, material.GetKitMaterial()->getRestitution()) << c.bounciness;
        EXPECT_EQ(c.combine, material.GetKitMaterial()->getFrictionCombineMode());
        EXPECT_EQ(c.combine, material.GetKitMaterial()->getRestitutionCombineMode());
        // Clamping touches just the kit's copy; the field still holds 1.7, so saving the material
        // would not lose the value given.
        EXPECT_EQ(c.bounciness, material.bounciness);
    }
}

TEST_F(PhysicMaterialTest, OlderFieldNameAndRoundTrips)
{
    PhysicMaterial& old = New<PhysicMaterial>();
    StoredBouncyness stored;
    SafeReadStored(stored, old);
    EXPECT_EQ(0.4f, old.bounciness);
    EXPECT_EQ(3, old.bounceCombine);
    // Joins the name and all five values into one string, so a single comparison covers the whole
    // material and a failure prints both sides.
    auto describe = [](const PhysicMaterial& m) {
        return std::string(m.GetName()) + " " + std::to_string(m.dynamicFriction) + " " + std::to_string(m.staticFriction) +
               " " + std::to_string(m.bounciness) + " " + std::to_string(m.frictionCombine) + " " +
               std::to_string(m.bounceCombine);
    };
    PhysicMaterial& native = New<PhysicMaterial>();
    ReadStream(WriteStream(old), native);
    EXPECT_EQ(describe(old), describe(native));
    PhysicMaterial& swapped = New<PhysicMaterial>();
    // The writer and the reader get the same flag, since both ends have to agree on the layout of
    // the bytes.
    ReadStream<true>(WriteStream<PhysicMaterial, true>(old), swapped);
    EXPECT_EQ(describe(old), describe(swapped));
    PhysicMaterial& safe = New<PhysicMaterial>();
    TypeTree tree;
    // The tree describes the layout of the stream written on the next line; the safe read uses it
    // to find the fields.
    old.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(old), safe);
    EXPECT_EQ(describe(old), describe(safe));
}

TEST_F(PhysicMaterialTest, OnlyTheDefaultMaterialUpdatesMaterialZeroWhenItAwakes)
{
    StartPhysics();
    PhysicMaterial& chosen = New<PhysicMaterial>();
    PhysicMaterial& other = New<PhysicMaterial>();
    chosen.dynamicFriction = 0.25f;
    other.dynamicFriction = 0.75f;
    PhysicsManager& manager = InstallManager();
    manager.SetDefaultMaterialReference(&chosen);
    manager.AwakeAfterLoad(0);
    EXPECT_EQ(0.25f, GetDefaultKitMaterial()->getDynamicFriction());
    chosen.dynamicFriction = 0.3f;
    // Assigning the field alone changes nothing in the kit; the new 0.3 arrives with the next
    // AwakeAfterLoad().
    EXPECT_EQ(0.25f, GetDefaultKitMaterial()->getDynamicFriction());
    chosen.AwakeAfterLoad(0);
    EXPECT_EQ(0.3f, GetDefaultKitMaterial()->getDynamicFriction());
    // A material that is not the default updates its own kit material to 0.75 and leaves the
    // shared one at 0.3.
    other.AwakeAfterLoad(0);
    EXPECT_EQ(0.3f, GetDefaultKitMaterial()->getDynamicFriction());
    EXPECT_EQ(0.75f, other.GetKitMaterial()->getDynamicFriction());
}

TEST_F(PhysicMaterialTest, TheMaterialPastTheLimitLogsAndStaysWithoutAKitMaterial)
{
    StartPhysics();
    std::vector<physics3d::Material*> filler;
    // Counts what the kit already holds, such as its default material, so the loop stops exactly
    // at the limit.
    while (GetPhysicsSDK()->getNbMaterials() < physics3d::Physics::kMaxMaterials)
        filler.push_back(GetPhysicsSDK()->createMaterial(1, 1, 0));
    PhysicMaterial& material = New<PhysicMaterial>();
    LogCapture log;
    material.AwakeAfterLoad(0);
    EXPECT_EQ(nullptr, material.GetKitMaterial());
    // Asserted, because the lines below index the first message.
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
              log.messages[0]);
    EXPECT_EQ(material.GetInstanceID(), log.instanceIDs[0]);
    for (physics3d::Material* m : filler)
        m->release();
}
} // namespace
