/*
 * Test cases derive from the fixture here and build their world through Add, which makes a shape,
 * gives it filter data, puts the actor in the scene and lists it for release. Step then advances
 * the scene, where the filter function set at setup decides how pairs are treated. The allocator
 * and the error recorder are members of the fixture, so each test starts with a zero count and no
 * recorded errors.
 */
#pragma once
// A foundation over a counting allocator and a recording error callback,
// a physics object, material 0 and one scene, made before each test and
// released after it; the allocator must end balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d::testing
{
class CountingAllocator : public AllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so sizes are
        // rounded up to 16: 20 gives 35 / 16 * 16 = 32.
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void deallocate(void* pointer) override
    {
        --live;
        std::free(pointer);
    }
    int live = 0;
};

// Reports are collected without failing the test, so a test that cares about errors must check the
// lists itself. Entry i of both lists belongs to the same report.
class RecordingErrors : public ErrorCallback
{
public:
    void reportError(int32_t code, const char* message, const char*, int) override
    {
        codes.push_back(code);
        messages.push_back(message);
    }
    std::vector<int32_t> codes;
    std::vector<std::string> messages;
};

// A kit stream in memory: cooking writes into it, reading reads it back.
struct Bytes : OutputStream, InputData
{
    uint32_t write(const void* source, uint32_t count) override
    {
        const auto* bytes = static_cast<const uint8_t*>(source);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // A read past the end is cut short: with 10 bytes held and position 8, asking for 4
        // returns 2, and the next read returns 0.
        count = std::min<uint32_t>(count, uint32_t(data.size()) - position);
        std::memcpy(destination, data.data() + position, count);
        position += count;
        return count;
    }
    uint32_t getLength() const override { return uint32_t(data.size()); }
    std::vector<uint8_t> data;
    // Writes append and leave this alone, so the first read after cooking starts at byte 0.
    uint32_t position = 0;
};

// Pairs collide with solving and discrete contacts unless a side's word0 is
// 1 (suppressed) or 2 (trigger-like: found and lost only).
inline uint16_t TestShader(uint32_t attributes0, const FilterData& data0, uint32_t attributes1, const FilterData& data1,
                           uint16_t& pairFlags, const void*, uint32_t)
{
    // Tested first, so a 1 on either side wins over a 2 or a trigger, and pairFlags is left
    // untouched.
    if (data0.word0 == 1 || data1.word0 == 1)
        return kFilterSuppress;
    const bool trigger = ((attributes0 | attributes1) & kFilterObjectTrigger) || data0.word0 == 2 || data1.word0 == 2;
    pairFlags = trigger ? (kPairNotifyTouchFound | kPairNotifyTouchLost) : (kPairSolveContact | kPairDetectDiscreteContact);
    return kFilterDefault;
}

// A 9 x 9 field whose samples are all 1000 (flat at 1000 x the height
// scale, 1 m between samples at scales of 1); the caller releases it.
inline HeightField* FlatHeightField()
{
    // The shift binds tighter than the or: each sample is 0x008003E8, with 1000 in its low 16
    // bits.
    const std::vector<uint32_t> samples(9 * 9, 1000u | 0x80u << 16);
    HeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = 9;
    desc.samples = samples.data();
    return CreateHeightField(desc);
}

inline Pose At(float x, float y, float z)
{
    Pose pose;
    pose.p = {x, y, z};
    return pose;
}

class KitTest : public ::testing::Test
{
protected:
    // Each object is built from earlier ones, so a null foundation or physics ends the setup at
    // once, and gtest then skips the test body.
    void SetUp() override
    {
        foundation = CreateFoundation(kKitVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = CreatePhysics(kKitVersion, *foundation, ToleranceScale());
        ASSERT_NE(nullptr, physics);
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
        SceneDesc desc;
        desc.gravity = {0.0f, -9.81f, 0.0f};
        desc.filterShader = &TestShader;
        scene = physics->createScene(desc);
        ASSERT_NE(nullptr, scene);
    }

    // Users go before what they use. The count is read last because the foundation itself comes
    // from this allocator. Nothing here releases the shapes made by Add, so the balance relies on
    // them being freed along with the released objects.
    void TearDown() override
    {
        for (RigidActor* actor : actors)
            actor->release();
        scene->release();
        material->release();
        physics->release();
        foundation->release();
        EXPECT_EQ(0, allocator.live);
    }

    // Call it once per actor, since a second entry in the list would release the actor twice. The
    // actor may already have other shapes.
    template <class Actor>
    Actor* Add(Actor* actor, const Geometry& geometry, uint32_t word0 = 0, uint8_t flags = kShapeSimulation)
    {
        Shape* shape = physics->createShape(geometry, *material, flags);
        FilterData data;
        data.word0 = word0;
        shape->setSimulationFilterData(data);
        actor->attachShape(*shape);
        scene->addActor(*actor);
        actors.push_back(actor);
        return actor;
    }
    // The centre is at -0.5 and the half height 0.5, so the top lies at y = 0 and a default Box
    // rests at y = 0.5.
    RigidStatic* Ground() { return Add(physics->createRigidStatic(At(0, -0.5f, 0)), Geometry::Box({50, 0.5f, 50})); }
    RigidDynamic* Box(Pose pose, float half = 0.5f, uint32_t word0 = 0, uint8_t flags = kShapeSimulation)
    {
        return Add(physics->createRigidDynamic(pose), Geometry::Box({half, half, half}), word0, flags);
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    void Step(int count, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(scene->simulate(dt));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    CountingAllocator allocator;
    RecordingErrors errors;
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Material* material = nullptr;
    Scene* scene = nullptr;
    // Actors taken out of the scene stay listed for TearDown; a test that releases one itself must
    // drop its entry first.
    std::vector<RigidActor*> actors;
};
} // namespace physics3d::testing
