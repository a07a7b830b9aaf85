// The stored form of a particle system with its sixteen module records.
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// Checks how a particle system is written to bytes and read back: the order and types of its
// stored fields, the round trip, the clamping of bad values and the upgrade of an older shape
// record. A test fills a source system, writes it with WriteStream and reads the bytes into fresh
// systems. ReadStream takes the bytes by position, while SafeReadObject is also given the type
// tree and matches fields by name, so that tree has to describe the bytes it comes with. The
// systems come from NewLoose, which records their ids so that TearDown can delete them.
class ParticleSystemTransferTest : public ParticleTest
{
protected:
    // Looks each id up again instead of keeping pointers, so a system that is already gone is
    // skipped and not deleted twice. The loose systems go first, while what the base fixture set
    // up still stands.
    void TearDown() override
    {
        for (int id : loose)
            if (Object* object = FindLoadedObject(id))
                DeleteSingleObject(object);
        ParticleTest::TearDown();
    }

    // A system on no game object, as a read target.
    ParticleSystem& NewLoose()
    {
        auto& system = *static_cast<ParticleSystem*>(Object::CreateByClassID(ParticleSystem::kClassID, 0, kMemBaseObject));
        // Puts the fields at their defaults, so a value a test finds after a read came from the
        // record or from the read itself, and a source system differs from the defaults just where
        // the test changed it.
        system.ResetToDefaults();
        loose.push_back(system.GetInstanceID());
        return system;
    }

    // Instance ids of the systems made by NewLoose. An id added here hands the deletion of that
    // system to TearDown.
    std::vector<int> loose;
};

// Makes a curve that picks between two constants, each held as a single key at time 0. The scalar
// of 2 multiplies the result, so the curve ranges from 2 x low to 2 x high: with 1 and 3, a random
// factor of 1 gives 2 x 3 = 6. A scalar other than 1 lets a test see that keys and scalar were
// both restored.
void TwoConstants(MinMaxCurve& curve, float low, float high)
{
    curve.minMaxState = kMinMaxTwoScalars;
    const Keyframe lowKey[1] = {Keyframe(0.0f, low)};
    const Keyframe highKey[1] = {Keyframe(0.0f, high)};
    curve.minCurve.Assign(lowKey, lowKey + 1);
    curve.maxCurve.Assign(highKey, highKey + 1);
    curve.SetScalar(2.0f);
}

// Every field of every module away from its default, within its range.
void SetEveryField(ParticleSystem& system)
{
    // The values below have to stay inside the limits applied on reading. One that was clamped
    // would be written back differently, and the byte comparison in the round trip would fail.
    ParticleSystemSettings& settings = system.GetSettings();
    settings.lengthInSec = 3.0f;
    settings.startDelay = 0.5f;
    settings.speed = 1.5f;
    settings.randomSeed = 1234;
    settings.looping = false;
    settings.prewarm = true;
    settings.playOnAwake = false;
    settings.moveWithTransform = false;

    InitialModule& initial = system.GetInitialModule();
    TwoConstants(initial.startLifetime, 1.0f, 3.0f);
    initial.startSpeed.SetScalar(4.0f);
    initial.startColor.minMaxState = kGradientTwoColors;
    // Four different channels, so a colour read in the wrong byte order shows: reversed, the alpha
    // would be 1 and not 4.
    initial.startColor.minColor = ColorRGBA32(1, 2, 3, 4);
    initial.startSize.SetScalar(0.25f);
    initial.startRotation.SetScalar(0.5f);
    initial.gravityModifier = 0.75f;
    initial.inheritVelocity = 0.125f;
    initial.maxNumParticles = 77;

    ShapeModule& shape = system.GetShapeModule();
    shape.enabled = false;
    shape.type = kShapeBox;
    shape.radius = 2.0f;
    shape.angle = 45.0f;
    shape.length = 3.0f;
    shape.boxX = 4.0f;
    shape.boxY = 5.0f;
    shape.boxZ = 6.0f;
    shape.arc = 180.0f;
    shape.placementMode = 2;
    shape.randomDirection = true;

    EmissionModule& emission = system.GetEmissionModule();
    emission.m_Type = kEmissionOverDistance;
    emission.rate.SetScalar(12.0f);
    for (int i = 0; i < 4; ++i)
    {
        emission.burstCounts[i] = UInt16(100 + i);
        emission.burstTimes[i] = 0.25f * float(i + 1);
    }
    // Three bursts in use although four slots are filled. The fourth slot, 103 particles at 1 s,
    // is still stored, and the round trip checks that it comes back.
    emission.m_BurstCount = 3;

    system.GetSizeModule().enabled = true;
    system.GetSizeModule().curve.SetScalar(3.0f);
    system.GetRotationModule().enabled = true;
    TwoConstants(system.GetRotationModule().curve, -1.0f, 1.0f);
    system.GetColorModule().enabled = true;
    system.GetColorModule().gradient.maxColor = ColorRGBA32(9, 8, 7, 6);
    UVModule& uv = system.GetUVModule();
    uv.enabled = true;
    uv.tilesX = 4;
    uv.tilesY = 3;
    uv.animationType = 1;
    // The last row that three tiles in y allow. Rows count from 0 and a read limits the index to
    // tilesY - 1, so raising this means raising tilesY too.
    uv.rowIndex = 2;
    // Has to be a whole number to survive a read: 2.7 comes back as 2.
    uv.cycles = 2.0f;
    uv.randomRow = false;
    uv.frameOverTime.SetScalar(0.5f);
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.enabled = true;
    velocity.x.SetScalar(1.0f);
    velocity.y.SetScalar(2.0f);
    velocity.z.SetScalar(3.0f);
    velocity.inWorldSpace = true;
    ForceModule& force = system.GetForceModule();
    force.enabled = true;
    force.z.SetScalar(-2.0f);
    force.inWorldSpace = true;
    force.randomizePerFrame = true;
    system.GetExternalForcesModule().enabled = true;
    system.GetExternalForcesModule().multiplier = 2.5f;
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.enabled = true;
    clamp.magnitude.SetScalar(5.0f);
    clamp.separateAxis = true;
    clamp.inWorldSpace = false;
    clamp.dampen = 0.5f;
    system.GetSizeBySpeedModule().enabled = true;
    system.GetSizeBySpeedModule().range = Vector2f(1.0f, 4.0f);
    system.GetRotationBySpeedModule().enabled = true;
    system.GetRotationBySpeedModule().range = Vector2f(2.0f, 5.0f);
    system.GetColorBySpeedModule().enabled = true;
    system.GetColorBySpeedModule().range = Vector2f(3.0f, 6.0f);
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    collision.type = 1;
    collision.dampen = 0.25f;
    // Above 1 on purpose: the limit for bounce is 2, while dampen and energyLossOnCollision end at
    // 1.
    collision.bounce = 1.5f;
    collision.energyLossOnCollision = 0.5f;
    collision.minKillSpeed = 2.0f;
    collision.particleRadius = 0.5f;
    // A mask that is not the same backwards: with its four bytes reversed it would be 0x0FFF0000,
    // so a missed byte swap cannot go unnoticed.
    collision.collidesWith = 0x0000FF0Fu;
    collision.quality = 2;
    collision.voxelSize = 0.25f;
    collision.collisionMessages = true;
    system.GetSubModule().enabled = true;
}

// Lists the direct children of the root as "name type", in tree order, which is the order they are
// stored in. Fields inside a module sit at deeper levels and are left out.
std::vector<std::string> TopLevelFields(ParticleSystem& system)
{
    TypeTree tree;
    system.BuildTypeTree(tree, 0);
    std::vector<std::string> top;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        if (node.GetNode().m_Level == 1)
            top.push_back(std::string(node.Name()) + " " + node.Type());
    }
    return top;
}

TEST_F(ParticleSystemTransferTest, TheSettingsAndTheSixteenModulesAreStoredInTheirOrder)
{
    ParticleSystem& system = NewLoose();
    // The order is part of the format. A plain stream read has no names to go by, so moving an
    // entry or adding one in the middle would make it take the bytes of one field for another.
    // Each module is stored under the name of its type, hence the doubled words.
    const std::vector<std::string> expected = {
        "m_GameObject PPtr<GameObject>", "lengthInSec float", "startDelay float", "speed float",
        "randomSeed unsigned int", "looping bool", "prewarm bool", "playOnAwake bool", "moveWithTransform bool",
        "InitialModule InitialModule", "ShapeModule ShapeModule", "EmissionModule EmissionModule",
        "SizeModule SizeModule", "RotationModule RotationModule", "ColorModule ColorModule", "UVModule UVModule",
        "VelocityModule VelocityModule", "ForceModule ForceModule", "ExternalForcesModule ExternalForcesModule",
        "ClampVelocityModule ClampVelocityModule", "SizeBySpeedModule SizeBySpeedModule",
        "RotationBySpeedModule RotationBySpeedModule", "ColorBySpeedModule ColorBySpeedModule",
        "CollisionModule CollisionModule", "SubModule SubModule"};
    EXPECT_EQ(expected, TopLevelFields(system));

    // Spot checks inside the modules, where the stored form can differ from the member: the burst
    // arrays are single fields such as cnt3 and time0, the collision mask is wrapped in m_Bits,
    // and a colour is one unsigned int. ShapeModule is the one entry here at version 2, which the
    // old cone record below depends on.
    struct Field
    {
        const char* path;
        const char* type;
        int version;
    } const fields[] = {
        {"InitialModule.enabled", "bool", 1},
        {"InitialModule.startLifetime.minMaxState", "SInt16", 1},
        {"InitialModule.startColor.minColor.rgba", "unsigned int", 1},
        {"InitialModule.maxNumParticles", "int", 1},
        {"ShapeModule", "ShapeModule", 2},
        {"ShapeModule.m_Mesh", "PPtr<Mesh>", 1},
        {"EmissionModule.cnt3", "UInt16", 1},
        {"EmissionModule.time0", "float", 1},
        {"EmissionModule.m_BurstCount", "UInt8", 1},
        {"SizeModule", "SizeModule", 1},
        {"UVModule", "UVModule", 1},
        {"VelocityModule", "VelocityModule", 1},
        {"ClampVelocityModule.dampen", "float", 1},
        {"SizeBySpeedModule.range", "Vector2f", 1},
        {"CollisionModule", "CollisionModule", 1},
        {"CollisionModule.collidesWith.m_Bits", "unsigned int", 1},
        {"CollisionModule.plane5", "PPtr<Transform>", 1},
        {"SubModule", "SubModule", 1},
        {"SubModule.subEmitterDeath1", "PPtr<ParticleSystem>", 1},
    };
    for (const Field& f : fields)
    {
        const RunningField found = FindRunningField(system, f.path);
        ASSERT_TRUE(found.found) << f.path;
        EXPECT_EQ(f.type, found.type) << f.path;
        EXPECT_EQ(f.version, found.version) << f.path;
    }
    // Masks the flags first, so other flags on the field do not matter.
    EXPECT_EQ(kVectorRangeMetaFlag, FindRunningField(system, "SizeBySpeedModule.range").metaFlags & kVectorRangeMetaFlag);
}

TEST_F(ParticleSystemTransferTest, EveryModuleRoundTripsInEveryTransferKind)
{
    ParticleSystem& stored = NewLoose();
    SetEveryField(stored);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);
    // The reference for the three reads below. Each system read must write exactly these bytes
    // again, which covers the stored fields without naming them one by one.
    const std::vector<UInt8> bytes = WriteStream(stored);

    ParticleSystem& native = NewLoose();
    ReadStream(bytes, native);
    ParticleSystem& swapped = NewLoose();
    // Both sides need the swap flag: the stream is written in the opposite byte order and swapped
    // back while reading. The result is later written without a swap and must equal the native
    // bytes.
    ReadStream<true>(WriteStream<ParticleSystem, true>(stored), swapped);
    ParticleSystem& safe = NewLoose();
    SafeReadObject(tree, bytes, safe);

    LogCapture log;
    for (ParticleSystem* read : {&native, &swapped, &safe})
    {
        // Equal bytes cannot show a field that writing and reading both leave out or both confuse.
        // The checks that follow therefore compare chosen members with the values set in
        // SetEveryField.
        EXPECT_EQ(bytes, WriteStream(*read));
        EXPECT_EQ(3.0f, read->GetSettings().lengthInSec);
        EXPECT_EQ(1234u, read->GetSettings().randomSeed);
        EXPECT_FALSE(read->GetSettings().moveWithTransform);
        EXPECT_EQ(kMinMaxTwoScalars, read->GetInitialModule().startLifetime.minMaxState);
        // The random factor of 1 selects the upper constant, 3, and the scalar doubles it.
        EXPECT_EQ(6.0f, read->GetInitialModule().startLifetime.Evaluate(0.0f, 1.0f));
        EXPECT_EQ(4, read->GetInitialModule().startColor.minColor.a);
        EXPECT_EQ(77, read->GetInitialModule().maxNumParticles);
        EXPECT_EQ(kShapeBox, read->GetShapeModule().type);
        EXPECT_EQ(103, read->GetEmissionModule().burstCounts[3]);
        EXPECT_EQ(1.0f, read->GetEmissionModule().burstTimes[3]);
        EXPECT_EQ(3, read->GetEmissionModule().m_BurstCount);
        EXPECT_EQ(2, read->GetUVModule().rowIndex);
        EXPECT_TRUE(read->GetForceModule().randomizePerFrame);
        EXPECT_EQ(0x0000FF0Fu, read->GetCollisionModule().collidesWith);
        EXPECT_TRUE(read->GetCollisionModule().collisionMessages);
        EXPECT_TRUE(read->GetSubModule().enabled);
        // Read data no longer proves the procedural form until it plays.
        EXPECT_TRUE(read->GetState().proceduralInvalidated);
        EXPECT_FALSE(read->GetState().supportsProcedural);
    }
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ParticleSystemTransferTest, StoredValuesOutOfRangeAreClampedWithoutAMessage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ParticleSystem& stored = NewLoose();
    ParticleSystemSettings& settings = stored.GetSettings();
    settings.lengthInSec = 1e9f;
    settings.startDelay = -1.0f;
    // NaN compares false with everything, so a clamp made of plain comparisons could let it
    // through. The read is expected to turn it into 0.
    settings.speed = nan;
    InitialModule& initial = stored.GetInitialModule();
    initial.startLifetime.scalar = 0.01f;
    initial.startSize.scalar = -3.0f;
    initial.maxNumParticles = -5;
    EmissionModule& emission = stored.GetEmissionModule();
    emission.rate.scalar = -1.0f;
    // More than the four burst slots there are. The read has to cut it to 4, or a loop over the
    // bursts would run past the arrays.
    emission.m_BurstCount = 9;
    emission.burstTimes[1] = -2.0f;
    emission.m_Type = 3;
    ShapeModule& shape = stored.GetShapeModule();
    shape.type = 13;
    shape.radius = 0.0f;
    shape.angle = 120.0f;
    shape.arc = -5.0f;
    shape.boxY = -1.0f;
    shape.placementMode = 4;
    UVModule& uv = stored.GetUVModule();
    uv.tilesX = 0;
    uv.tilesY = 3;
    // Its limit depends on another field: with tilesY at 3 the index 5 becomes 2. The limit for
    // the row has to come from the tile count that was read, not from the default.
    uv.rowIndex = 5;
    uv.cycles = 2.7f;
    uv.animationType = 5;
    uv.frameOverTime.scalar = 2.0f;
    stored.GetClampVelocityModule().dampen = 2.0f;
    stored.GetClampVelocityModule().magnitude.scalar = -1.0f;
    // A speed range must keep a width above zero, and the modules repair it from different ends.
    // Here the low end gives way, 1 to 0.999; for rotation the high end moves, 1 to 1.001. The
    // reversed colour range (2, 1) keeps its high end and gets 0.999 as its low one.
    stored.GetSizeBySpeedModule().range = Vector2f(1.0f, 1.0f);
    stored.GetRotationBySpeedModule().range = Vector2f(1.0f, 1.0f);
    stored.GetColorBySpeedModule().range = Vector2f(2.0f, 1.0f);
    CollisionModule& collision = stored.GetCollisionModule();
    collision.particleRadius = 0.001f;
    collision.bounce = 3.0f;
    collision.dampen = -1.0f;
    collision.energyLossOnCollision = 2.0f;
    // The record holds the values as they were; only what reads it clamps.
    const std::vector<UInt8> bytes = WriteStream(stored);
    TypeTree tree;
    stored.BuildTypeTree(tree, 0);

    // Set up before the reads, so a message logged while a value is clamped would be caught.
    LogCapture log;
    ParticleSystem& native = NewLoose();
    ReadStream(bytes, native);
    ParticleSystem& safe = NewLoose();
    SafeReadObject(tree, bytes, safe);
    for (ParticleSystem* read : {&native, &safe})
    {
        // Integers are converted to float so that one table can hold them all; these are small
        // enough to convert exactly. The second lifetime entry evaluates the curve, which shows
        // that the raised scalar, 0.01 to 0.05, also reaches the value particles would get.
        struct Check
        {
            const char* name;
            float value, expected;
        } const checks[] = {
            {"lengthInSec", read->GetSettings().lengthInSec, 100000.0f},
            {"startDelay", read->GetSettings().startDelay, 0.0f},
            {"speed", read->GetSettings().speed, 0.0f},
            {"startLifetime", read->GetInitialModule().startLifetime.scalar, 0.05f},
            {"startLifetime's value", read->GetInitialModule().startLifetime.Evaluate(0.5f, 0.5f), 0.05f},
            {"startSize", read->GetInitialModule().startSize.scalar, 0.0f},
            {"maxNumParticles", float(read->GetInitialModule().maxNumParticles), 0.0f},
            {"rate", read->GetEmissionModule().rate.scalar, 0.0f},
            {"m_BurstCount", float(read->GetEmissionModule().m_BurstCount), 4.0f},
            {"burst time", read->GetEmissionModule().burstTimes[1], 0.0f},
            {"m_Type", float(read->GetEmissionModule().m_Type), 1.0f},
            {"shape type", float(read->GetShapeModule().type), 12.0f},
            {"radius", read->GetShapeModule().radius, 0.01f},
            {"angle", read->GetShapeModule().angle, 90.0f},
            {"arc", read->GetShapeModule().arc, 0.0f},
            {"boxY", read->GetShapeModule().boxY, 0.0f},
            {"placementMode", float(read->GetShapeModule().placementMode), 2.0f},
            {"tilesX", float(read->GetUVModule().tilesX), 1.0f},
            {"rowIndex", float(read->GetUVModule().rowIndex), 2.0f},
            {"cycles", read->GetUVModule().cycles, 2.0f},
            {"animationType", float(read->GetUVModule().animationType), 1.0f},
            {"frameOverTime", read->GetUVModule().frameOverTime.scalar, 1.0f},
            {"clamp dampen", read->GetClampVelocityModule().dampen, 1.0f},
            {"magnitude", read->GetClampVelocityModule().magnitude.scalar, 0.0f},
            {"size-by-speed low", read->GetSizeBySpeedModule().range.x, 0.999f},
            {"rotation-by-speed high", read->GetRotationBySpeedModule().range.y, 1.001f},
            {"colour-by-speed low", read->GetColorBySpeedModule().range.x, 0.999f},
            {"particleRadius", read->GetCollisionModule().particleRadius, 0.01f},
            {"bounce", read->GetCollisionModule().bounce, 2.0f},
            {"collision dampen", read->GetCollisionModule().dampen, 0.0f},
            {"energyLossOnCollision", read->GetCollisionModule().energyLossOnCollision, 1.0f},
        };
        for (const Check& c : checks)
            EXPECT_FLOAT_EQ(c.expected, c.value) << c.name;
    }
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ParticleSystemTransferTest, AnOldConeRecordReadByNameGetsARandomDirection)
{
    // The box is the counter-check: it goes through the same old record and must keep
    // randomDirection false, so the true expected for the cone comes from the upgrade and not from
    // the stored flag.
    for (SInt32 type : {SInt32(kShapeCone), SInt32(kShapeBox)})
    {
        ParticleSystem& stored = NewLoose();
        stored.GetShapeModule().type = type;
        TypeTree tree;
        stored.BuildTypeTree(tree, 0);
        // The same record stored under its older version.
        int shapeNode = -1;
        // Stops at the first node of that name. The index stays -1 if there is none, and the
        // assertion below ends the test before it is used on the tree.
        for (int i = 0; i < tree.NodeCount() && shapeNode < 0; ++i)
            if (std::string(TypeTreeIterator(&tree, i).Name()) == "ShapeModule")
                shapeNode = i;
        ASSERT_GE(shapeNode, 0);
        // Changes the version in the tree alone; the bytes keep today's layout, so the fields are
        // still found by name. This must come before the read, which learns the stored version
        // from the tree.
        tree.GetNode(shapeNode).m_Version = 1;
        ParticleSystem& read = NewLoose();
        SafeReadObject(tree, WriteStream(stored), read);
        EXPECT_EQ(type == kShapeCone, read.GetShapeModule().randomDirection) << type;
    }
}
} // namespace
