/*
 * Checks how the 2D settings and the 2D material are clamped, stored, loaded and passed on to the
 * world library. Tests write fields directly, which has no effect beyond the object until
 * CheckConsistency, AwakeAfterLoad or ResetToDefaults is called. StoredSettings plays the part of
 * older data and is read into a real settings object through the type tree path. The library's
 * tunables are globals shared by the whole run, so tests that change them rely on the fixture's
 * teardown to bring the defaults back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Objects/Testing/ObjectLogCapture.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/World.h"

namespace
{
using Physics2DSettingsTest = Physics2DTest;

// A NaN fails every ordered comparison, so a plain range clamp cannot be relied on to catch it;
// the tests give it cases of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The stored form of the settings, of either version; version 1 names the
// query options "m_Raycasts...", and older data names the callback option
// "m_DeleteStopsCallbacks".
struct StoredSettings
{
    int version = 2;
    const char* changeStopsName = "m_ChangeStopsCallbacks";
    Vector2f gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2D> defaultMaterial;
    SInt32 velocityIterations = 8, positionIterations = 3;
    // Paired by index with kTunableNames in Transfer, so both lists must keep the same order:
    // index 5, 0.01, is stored as m_MinPenetrationForPenalty.
    float tunables[11] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    bool queriesHitTriggers = true, queriesStartInColliders = true, changeStopsCallbacks = false;
    // One word per layer, in which a set bit means that the pair collides; the starting value lets
    // all pairs collide.
    std::vector<UInt32> matrix = std::vector<UInt32>(32, 0xFFFFFFFF);

    // The type tree and the bytes both come from this one function, which keeps the described
    // names and order in step with the stored data.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kTunableNames[] = {
            "m_VelocityThreshold", "m_MaxLinearCorrection", "m_MaxAngularCorrection", "m_MaxTranslationSpeed",
            "m_MaxRotationSpeed", "m_MinPenetrationForPenalty", "m_BaumgarteScale", "m_BaumgarteTimeOfImpactScale",
            "m_TimeToSleep", "m_LinearSleepTolerance", "m_AngularSleepTolerance"};
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        for (int i = 0; i < 11; ++i)
            transfer.Transfer(tunables[i], kTunableNames[i]);
        // Just the name depends on the version; the place and the type of the value stay the same.
        transfer.Transfer(queriesHitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(queriesStartInColliders,
                          version == 1 ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
        transfer.Transfer(changeStopsCallbacks, changeStopsName);
        // Pads the stream after the three bools so that the matrix starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

TEST_F(Physics2DSettingsTest, ConsistencyCheckClampsIterationsAndTunables)
{
    // The member pointer lets one loop cover different fields. The lower bound shown is 1e-4, so 0
    // and -3 both become 1e-4. The upper bound depends on the field: 5 becomes 1 for the
    // penetration, while the time to sleep stops at 1e6.
    struct Case
    {
        float Physics2DSettings::*field;
        float stored, expected;
    } const cases[] = {
        {&Physics2DSettings::m_MinPenetrationForPenalty, 5.0f, 1.0f},
        {&Physics2DSettings::m_MinPenetrationForPenalty, 0.0f, 1e-4f},
        {&Physics2DSettings::m_TimeToSleep, 0.0f, 1e-4f},
        {&Physics2DSettings::m_TimeToSleep, 2e6f, 1e6f},
        {&Physics2DSettings::m_MaxRotationSpeed, -3.0f, 1e-4f},
        {&Physics2DSettings::m_AngularSleepTolerance, 45.0f, 45.0f},
        // A NaN tunable would poison the world: it takes its default.
        {&Physics2DSettings::m_BaumgarteScale, kNaN, 0.2f},
        {&Physics2DSettings::m_MinPenetrationForPenalty, kNaN, 0.01f},
    };
    for (const Case& c : cases)
    {
        settings->*c.field = c.stored;
        settings->CheckConsistency();
        EXPECT_EQ(c.expected, settings->*c.field) << c.stored;
    }
    // Iteration counts have a floor of 1: 0 and -5 become 1, while 1 and 12 stay.
    for (SInt32 stored : {0, -5, 1, 12})
    {
        settings->m_VelocityIterations = settings->m_PositionIterations = stored;
        settings->CheckConsistency();
        EXPECT_EQ(std::max(stored, 1), settings->m_VelocityIterations);
        EXPECT_EQ(std::max(stored, 1), settings->m_PositionIterations);
    }
}

TEST_F(Physics2DSettingsTest, NaNGravityTakesTheDefaultOtherGravityIsKept)
{
    // One NaN component replaces the whole vector: the valid y of 2 is dropped for -9.81 too.
    settings->m_Gravity = Vector2f(kNaN, 2.0f);
    settings->CheckConsistency();
    EXPECT_EQ(0.0f, settings->m_Gravity.x);
    EXPECT_EQ(-9.81f, settings->m_Gravity.y);
    // Gravity has no upper clamp at this size, even though 3e9 is far above the 1e6 at which the
    // time to sleep stops.
    settings->m_Gravity = Vector2f(3e9f, 0.0f);
    settings->CheckConsistency();
    EXPECT_EQ(3e9f, settings->m_Gravity.x);
}

TEST_F(Physics2DSettingsTest, MaterialResetAndClamp)
{
    PhysicsMaterial2D& material = New<PhysicsMaterial2D>();
    EXPECT_EQ(0.4f, material.friction);
    EXPECT_EQ(0.0f, material.bounciness);
    // Both values are held between 0 and 100000, each on its own: in the first row friction rises
    // from -1 to 0 while bounciness falls from 2e5 to 100000.
    struct Case
    {
        float friction, bounciness, clampedFriction, clampedBounciness;
    } const cases[] = {{-1.0f, 2e5f, 0.0f, 100000.0f}, {0.7f, 0.5f, 0.7f, 0.5f}, {3e5f, -0.1f, 100000.0f, 0.0f}};
    for (const Case& c : cases)
    {
        material.friction = c.friction;
        material.bounciness = c.bounciness;
        material.CheckConsistency();
        EXPECT_EQ(c.clampedFriction, material.friction);
        EXPECT_EQ(c.clampedBounciness, material.bounciness);
    }
}

TEST_F(Physics2DSettingsTest, TunablesReachTheWorldLibraryInItsUnits)
{
    // Angles are kept in degrees here and in radians in the library, so 90 must arrive as
    // 1.5707963. Lengths and times pass through unchanged.
    settings->m_MaxRotationSpeed = 90.0f;
    settings->m_MaxTranslationSpeed = 3.0f;
    settings->m_MaxAngularCorrection = 180.0f;
    settings->m_AngularSleepTolerance = 360.0f;
    settings->m_MinPenetrationForPenalty = 0.05f;
    settings->m_TimeToSleep = 2.0f;
    EXPECT_NE(1.5707963f, b2MaxRotation);  // not before the next application
    settings->AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(1.5707963f, b2MaxRotation);
    // The library keeps squares beside the limits, and they have to be refreshed together: a speed
    // of 3 needs 9 in its squared partner.
    EXPECT_FLOAT_EQ(1.5707963f * 1.5707963f, b2MaxRotationSquared);
    EXPECT_EQ(3.0f, b2MaxTranslation);
    EXPECT_EQ(9.0f, b2MaxTranslationSquared);
    EXPECT_FLOAT_EQ(3.1415927f, b2MaxAngularCorrection);
    EXPECT_FLOAT_EQ(6.2831855f, b2AngularSleepTolerance);
    // The minimum penetration is what sets the library's polygon radius.
    EXPECT_EQ(0.05f, b2PolygonRadius);
    EXPECT_EQ(2.0f, b2TimeToSleep);
    // Reset brings the defaults back into the library.
    settings->ResetToDefaults();
    EXPECT_FLOAT_EQ(6.2831855f, b2MaxRotation);
    EXPECT_EQ(0.01f, b2PolygonRadius);
}

TEST_F(Physics2DSettingsTest, LayerPairsOutsideTheRangeLogAndCollide)
{
    // The first layer picks the row and the second the bit, so clearing bit 5 of row 3 affects the
    // question (3, 5) but not (5, 3).
    settings->m_LayerCollisionMatrix[3] &= ~(1u << 5);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 5));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(5, 3));  // used as stored, not mirrored
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 31));
    LogCapture log;
    // 32 is one past the last layer and -1 lies below the first. Each call answers false, meaning
    // that the pair collides, and logs one message.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, -1));
    ASSERT_EQ(2u, log.messages.size());
    EXPECT_EQ("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31", log.messages[0]);
    // The mode is masked because it may carry other flags beside the error bit.
    EXPECT_EQ(kObjectLogError, log.modes[1] & kObjectLogError);
}

TEST_F(Physics2DSettingsTest, OlderNamesAndShortMatricesLoad)
{
    // The first case covers the version 1 query names, the second the older callback name in
    // version 2 data.
    struct Case
    {
        int version;
        const char* changeStopsName;
    } const cases[] = {{1, "m_ChangeStopsCallbacks"}, {2, "m_DeleteStopsCallbacks"}};
    for (const Case& c : cases)
    {
        StoredSettings stored;
        stored.version = c.version;
        stored.changeStopsName = c.changeStopsName;
        // The three flags are turned round from the starting values of StoredSettings, so that a
        // renamed field which was not matched would show up in the checks.
        stored.queriesHitTriggers = false;
        stored.queriesStartInColliders = false;
        stored.changeStopsCallbacks = true;
        // Only two rows are stored. Loading must bring the matrix back to 32 rows and fill the
        // absent ones with set bits, or lookups for higher layers would run past its end.
        stored.matrix = {0xFFFFFFF0u, 0x1u};
        Physics2DSettings& loaded = New<Physics2DSettings>();
        SafeReadWithRenames(stored, loaded);
        EXPECT_FALSE(loaded.m_QueriesHitTriggers) << c.version;
        EXPECT_FALSE(loaded.m_QueriesStartInColliders) << c.version;
        EXPECT_TRUE(loaded.m_ChangeStopsCallbacks) << c.changeStopsName;
        ASSERT_EQ(32u, loaded.m_LayerCollisionMatrix.size());
        EXPECT_EQ(0x1u, loaded.m_LayerCollisionMatrix[1]);
        EXPECT_EQ(0xFFFFFFFFu, loaded.m_LayerCollisionMatrix[31]);
        // Row 0 is 0xFFFFFFF0, whose bits 0 to 3 are clear, so layers 0 and 2 ignore each other.
        // Row 31 was filled in, so its pair collides.
        EXPECT_TRUE(loaded.GetIgnoreLayerCollision(0, 2));
        EXPECT_FALSE(loaded.GetIgnoreLayerCollision(31, 2));
    }
}

TEST_F(Physics2DSettingsTest, StreamsRoundTrip)
{
    settings->m_Gravity = Vector2f(1.5f, -2.0f);
    settings->m_VelocityIterations = 11;
    settings->m_AngularSleepTolerance = 7.0f;
    settings->m_QueriesStartInColliders = false;
    settings->m_ChangeStopsCallbacks = true;
    settings->m_LayerCollisionMatrix[30] = 0x12345678u;
    // Joins the changed fields into one string, so a single comparison covers them and a failure
    // prints both sets of values.
    auto describe = [](const Physics2DSettings& s) {
        return std::to_string(s.m_Gravity.x) + " " + std::to_string(s.m_Gravity.y) + " " +
               std::to_string(s.m_VelocityIterations) + " " + std::to_string(s.m_AngularSleepTolerance) + " " +
               std::to_string(s.m_QueriesStartInColliders) + std::to_string(s.m_ChangeStopsCallbacks) + " " +
               std::to_string(s.m_LayerCollisionMatrix[30]);
    };
    Physics2DSettings& native = New<Physics2DSettings>();
    ReadStream(WriteStream(*settings), native);
    EXPECT_EQ(describe(*settings), describe(native));
    Physics2DSettings& swapped = New<Physics2DSettings>();
    // Writer and reader must agree on the swap flag; with it on one side only, the values would
    // arrive with their bytes reversed.
    ReadStream<true>(WriteStream<Physics2DSettings, true>(*settings), swapped);
    EXPECT_EQ(describe(*settings), describe(swapped));
    Physics2DSettings& safe = New<Physics2DSettings>();
    TypeTree tree;
    settings->BuildTypeTree(tree, 0);
    // Here the type tree of the running class drives the read, so fields are matched by
    // description instead of by position.
    SafeReadObject(tree, WriteStream(*settings), safe);
    EXPECT_EQ(describe(*settings), describe(safe));
    EXPECT_EQ(0x200000u, FindRunningField(*settings, "m_Gravity").metaFlags & 0x200000u);
    EXPECT_EQ(0x1u, FindRunningField(*settings, "m_LayerCollisionMatrix").metaFlags & 0x1u);
}

TEST_F(Physics2DSettingsTest, LoadedGravityWakesOnlyBodiesThatFeelIt)
{
    // One definition serves three bodies, since the library copies its values on creation; changes
    // made between the calls affect only the bodies that follow. All three start asleep.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.awake = false;
    b2Body* falling = World().CreateBody(&def);
    def.gravityScale = 0.0f;
    b2Body* floating = World().CreateBody(&def);
    def.type = b2_kinematicBody;
    def.gravityScale = 1.0f;
    b2Body* kinematic = World().CreateBody(&def);

    // Loading zero gravity first shows that a load by itself does not wake the body, and makes the
    // following -2 a real change.
    settings->m_Gravity = Vector2f(0.0f, 0.0f);
    settings->AwakeAfterLoad(0);
    EXPECT_FALSE(falling->IsAwake());
    settings->m_Gravity = Vector2f(0.0f, -2.0f);
    settings->AwakeAfterLoad(0);
    EXPECT_TRUE(falling->IsAwake());
    // A gravity scale of 0 and the kinematic type each keep gravity from moving a body, so waking
    // these two would be wasted work.
    EXPECT_FALSE(floating->IsAwake());
    EXPECT_FALSE(kinematic->IsAwake());
    EXPECT_EQ(-2.0f, World().GetGravity().y);
    // These bodies were made directly in the world and are not in the fixture's lists, so the test
    // must destroy them before teardown tries to reset the world.
    for (b2Body* body : {falling, floating, kinematic})
        World().DestroyBody(body);
}
} // namespace
