/*
 * Gives a test its own wind manager and clock, and removes the game objects it built. SetUp puts a
 * new TimeManager in the context's slot and TearDown puts the saved one back, so SetTime moves
 * just the test's clock. Zones are made through NewGameObject, which records the instance IDs that
 * TearDown works from.
 */
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"

#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/Transform/Transform.h"

void WindObjectDeleter::operator()(Object* object) const { DeleteSingleObject(object); }

WindAssetPtr NewWindAsset(bool awake)
{
    auto* asset =
        static_cast<SpeedTreeWindAsset*>(Object::CreateByClassID(SpeedTreeWindAsset::kClassID, 0, kMemDefault));
    if (awake)
        asset->AwakeAfterLoad(kDidLoadFromCode);
    return WindAssetPtr(asset);
}

void WindTest::SetUp()
{
    CreateSpeedTreeWindManager(); // a fresh manager at time 0
    ManagerContext& context = GetManagerContext();
    m_SavedTime = context.GetManager(kTimeManagerSlot);
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(TimeManager::kClassID, 0, kMemBaseObject));
    context.SetManager(kTimeManagerSlot, m_Time);
}

void WindTest::TearDown()
{
    // Runs from the newest object to the oldest. The list holds IDs rather than pointers, so an
    // object the test has already destroyed is not found and is skipped.
    for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
        if (auto* gameObject = dynamic_cast<Kyvex::GameObject*>(FindLoadedObject(*id)))
            DestroyGameObjectHierarchy(*gameObject);
    m_Objects.clear();
    // A zone left in this global list would blow into the next test.
    EXPECT_TRUE(GetWindZoneList()->empty());
    // Restored before the delete, so the context does not point at a destroyed manager.
    GetManagerContext().SetManager(kTimeManagerSlot, m_SavedTime);
    DeleteSingleObject(m_Time);
}

Kyvex::GameObject& WindTest::NewGameObject(const char* name, const char* component, const char* second)
{
    Kyvex::GameObject& gameObject = CreateGameObject(name, "Transform", component, second, nullptr);
    m_Objects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

WindZone& WindTest::NewZone(int mode, const Vector3f& position, const Quaternionf& rotation)
{
    Kyvex::GameObject& gameObject = NewGameObject("Zone", "WindZone");
    Transform& transform = *gameObject.QueryComponent<Transform>();
    transform.SetPosition(position);
    transform.SetRotation(rotation);
    WindZone& zone = *gameObject.QueryComponent<WindZone>();
    zone.mode = mode;
    return zone;
}

void WindTest::SetTime(double seconds) { m_Time->SetFrameTime(seconds); }
