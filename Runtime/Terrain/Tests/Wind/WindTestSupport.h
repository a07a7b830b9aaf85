#pragma once
// Fixtures of the wind tests: a fresh wind manager per test, wind assets
// made and destroyed with it, wind zones on game objects, and the time
// manager's clock the tree code reads.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"
#include "Runtime/Terrain/Wind/WindZone.h"

class TimeManager;

struct WindObjectDeleter
{
    void operator()(Object* object) const;
};
typedef std::unique_ptr<SpeedTreeWindAsset, WindObjectDeleter> WindAssetPtr;

// A wind asset made from code; awake registers its wind.
WindAssetPtr NewWindAsset(bool awake = true);

class WindTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    SpeedTreeWindManager& Manager() { return GetSpeedTreeWindManager(); }
    // A zone on an active game object at `position`, turned by `rotation`.
    WindZone& NewZone(int mode, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity());
    // A parallel zone along +z with main strength 1.
    WindZone& NewParallelZoneAlongZ() { return NewZone(kWindZoneParallel, Vector3f(0, 0, 0)); }
    Kyvex::GameObject& NewGameObject(const char* name, const char* component, const char* second = nullptr);
    // The clock the tree code reads (the active time), made for the test.
    void SetTime(double seconds);

private:
    std::vector<int> m_Objects;
    Object* m_SavedTime = nullptr;
    TimeManager* m_Time = nullptr;
};
