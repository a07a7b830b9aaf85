#include <algorithm>

#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerLoading.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/Tags/TagManager.h"
#include "Runtime/Objects/Tests/Managers/ManagerTestSupport.h"

namespace
{
// A manager of any class of the table, standing in for classes this
// library does not implement.
template<class Base>
class StandInManager : public Base
{
public:
    StandInManager(MemLabelIdentifier label, int mode, int classID) : Base(label, mode), m_ClassID(classID) {}
    // The ID comes from the constructor and not from Base, so one template instance can play
    // RenderSettings in one test and LightmapSettings in another.
    int GetClassID() const override { return m_ClassID; }
    // The mode is part of the entry, so a test can tell how a manager was woken as well as when.
    void AwakeAfterLoad(int mode) override { Journal().push_back(std::string("Awake:") + this->GetName() + ":" + std::to_string(mode)); }
    bool HasContent() const override { return hasContent; }

    // Public so that a test can clear it after creation and see whether a collection call asked
    // HasContent().
    bool hasContent = true;

private:
    int m_ClassID;
};

// The objects of the file "mainData" as the persistent manager lists them.
std::vector<StoredObjectEntry> gMainData;

class ManagerLoadingTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The list is a global and outlives a test; leftover entries would name instance IDs that
        // the previous TearDown destroyed.
        gMainData.clear();
        ManagerFileServices services;
        // The lambda reads gMainData when it is called, so managers stored after SetUp are listed
        // too. Any other path answers false, as for a file that cannot be read.
        services.listFileObjects = [](const char* path, std::vector<StoredObjectEntry>& out) {
            if (std::string(path) != "mainData")
                return false;
            out = gMainData;
            return true;
        };
        SetManagerFileServices(services);
    }
    void TearDown() override
    {
        SetManagerFileServices(ManagerFileServices());
        ManagerTest::TearDown();
    }

    // A manager of the named class, in memory and listed in "mainData".
    Object& Stored(const char* className, bool listed = true)
    {
        int classID = ClassNameToID(className);
        Object* manager = IsDerivedFrom(classID, LevelGameManager::kClassID)
                              ? static_cast<Object*>(NewObject<StandInManager<LevelGameManager>>(kMemBaseObject, 0, classID))
                              : NewObject<StandInManager<GlobalGameManager>>(kMemBaseObject, 0, classID);
        // The ID has to be assigned first: Own() and the file listing both record the instance ID,
        // not the pointer.
        Object::AssignNewInstanceID(manager);
        Own(*manager);
        // An unlisted manager exists in memory alone, for tests of code that looks at loaded
        // objects and not at the file.
        if (listed)
            gMainData.push_back({classID, manager->GetInstanceID()});
        return *manager;
    }

    static Object* Slot(int slot) { return GetManagerContext().GetManager(slot); }
    // Slot masks carry one bit per slot number, so slot 7 is 1 << 7 = 128.
    static int Bit(int slot) { return 1 << slot; }
};

// The order matters: a name's index here is the "i" that a failed preload reports.
const char* const kPreloaded[] = {"PlayerSettings", "InputManager", "BuildSettings", "GraphicsSettings",
                                  "QualitySettings", "RuntimeInitializeOnLoadManager"};
}

TEST_F(ManagerLoadingTest, SlotsKnowTheClassIDsOfTheirClasses)
{
    ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.GetClassID(kTagManagerSlot), 78);
    EXPECT_EQ(context.GetClassID(kQualitySettingsSlot), 47);
    EXPECT_EQ(context.GetClassID(kDelayedCallManagerSlot), 98);
    EXPECT_STREQ(ManagerContext::SlotClassName(kAnalyticsManagerSlot), "KyvexAnalyticsManager");
}

TEST_F(ManagerLoadingTest, PreloadFillsTheSixStartUpSlots)
{
    std::vector<Object*> managers;
    for (const char* name : kPreloaded)
        managers.push_back(&Stored(name));
    // Listed in the file but not one of the preloaded classes, so its slot must still be empty
    // afterwards.
    Stored("TagManager");
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "");
    EXPECT_EQ(Slot(kPlayerSettingsSlot), managers[0]);
    EXPECT_EQ(Slot(kInputManagerSlot), managers[1]);
    EXPECT_EQ(Slot(kBuildSettingsSlot), managers[2]);
    EXPECT_EQ(Slot(kGraphicsSettingsSlot), managers[3]);
    EXPECT_EQ(Slot(kQualitySettingsSlot), managers[4]);
    EXPECT_EQ(Slot(kRuntimeInitializeOnLoadManagerSlot), managers[5]);
    EXPECT_EQ(Slot(kTagManagerSlot), nullptr);
}

TEST_F(ManagerLoadingTest, PreloadStopsAtTheFirstMissingManager)
{
    for (const char* name : kPreloaded)
    {
        if (std::string(name) != "QualitySettings")
            Stored(name);
    }
    // The four names before QualitySettings were found, so the failure is at index 4.
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could..... not preload global game manager #11   i=4");
    // Managers ahead of the gap keep their slots. The one behind it is not reached, although it is
    // listed.
    EXPECT_NE(Slot(kGraphicsSettingsSlot), nullptr);
    EXPECT_EQ(Slot(kRuntimeInitializeOnLoadManagerSlot), nullptr);

    // An empty listing and a file that cannot be listed fail alike, at the first manager.
    gMainData.clear();
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could..... not preload global game manager #0   i=0");
    EXPECT_EQ(PreloadGlobalManagers("elsewhere"), "Could..... not preload global game manager #0   i=0");
}

TEST_F(ManagerLoadingTest, MissingManagerIsCreatedFromCodeAndDuplicatesAreRefused)
{
    Object& first = Stored("InputManager");
    Stored("InputManager");
    Object& quality = Stored("QualitySettings");
    LogCapture capture;
    // The two slots fail in different ways: InputManager is listed twice, which is an error that
    // leaves its slot empty, while TagManager is not listed at all and is made from code with just
    // a log message.
    std::string result = PlayerLoadGlobalManagers("mainData", Bit(kInputManagerSlot) | Bit(kTagManagerSlot));
    EXPECT_EQ(result, "PlayerLoadGlobalManagers:  Too many instances of InputManager\n");
    EXPECT_EQ(capture.messages, std::vector<std::string>{"Loading manager failed, creating from code 78\n"});
    EXPECT_EQ(Slot(kInputManagerSlot), nullptr);
    EXPECT_EQ(Slot(kQualitySettingsSlot), nullptr);  // not in the mask: neither loaded nor checked
    ASSERT_NE(Slot(kTagManagerSlot), nullptr);
    TagManager& tags = *static_cast<TagManager*>(Slot(kTagManagerSlot));
    EXPECT_EQ(tags.GetClassID(), 78);
    EXPECT_STREQ(tags.GetName(), "TagManager");
    EXPECT_EQ(tags.StringToTag("MainCamera"), 5);
    (void)first;
    (void)quality;
}

TEST_F(ManagerLoadingTest, SuccessfulLoadSeparatesTheRuntimeInstanceIDs)
{
    Stored("InputManager");
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData", Bit(kInputManagerSlot)), "");
    // Made after the load, so its ID comes from the range that starts at -10000 and runs
    // downwards, apart from the IDs given out earlier.
    Object& later = Stored("InputManager", false);
    EXPECT_LE(later.GetInstanceID(), -10000);
    // The second InputManager was never listed in the file, so validation counts the objects in
    // memory.
    EXPECT_EQ(ValidateManagers(Bit(kInputManagerSlot)), " Too many instances of InputManager");
}

TEST_F(ManagerLoadingTest, ValidationReportsMissingGlobalsButNeverLevelSlots)
{
    // All three slots are empty, but the two level slots are passed over without a message.
    EXPECT_EQ(ValidateManagers(Bit(kInputManagerSlot) | Bit(kRenderSettingsSlot) | Bit(kLightmapSettingsSlot)),
              " Missing InputManager");
    Stored("RenderSettings");
    Stored("RenderSettings");
    // Even two instances of a level class pass, and validation does not put either of them into
    // the slot.
    EXPECT_EQ(ValidateManagers(Bit(kRenderSettingsSlot)), "");
    EXPECT_EQ(Slot(kRenderSettingsSlot), nullptr);
}

TEST_F(ManagerLoadingTest, CollectingLevelManagersWakesTheSceneManagersAndRefillsEverySlot)
{
    Object& render = Stored("RenderSettings", false);
    Object& inputA = Stored("InputManager", false);
    Object& inputB = Stored("InputManager", false);
    ObjectAwakeQueue queue(kMemTempAlloc);
    // Just the scene manager is queued; the input managers can be found through memory alone.
    queue.Add(render);
    LogCapture capture;
    CollectLevelManagers(queue);
    // Stops the test here if nothing was woken, since front() on an empty vector is undefined.
    ASSERT_FALSE(Journal().empty());
    EXPECT_EQ(Journal().front(), "Awake:RenderSettings:3");  // before any manager made from code
    EXPECT_TRUE(queue.GetBucket(0).empty());
    EXPECT_EQ(Slot(kRenderSettingsSlot), &render);
    // Of several loaded instances the one at the lowest address gets the slot, whichever was made
    // first. Comparing the pointers keeps the test independent of where the allocator put them.
    EXPECT_EQ(Slot(kInputManagerSlot), std::min(&inputA, &inputB));
    EXPECT_EQ(capture.messages.front(), "Multiple managers are loaded of type: InputManager");
    ASSERT_NE(Slot(kTagManagerSlot), nullptr);  // missing: created with its defaults
    EXPECT_EQ(Slot(kSceneSettingsSlot), nullptr);  // its class cannot be made here

    std::vector<int> ids;
    CollectLevelManagerIDs(ids);
    // The slots of global managers are filled too, but their IDs are left out.
    EXPECT_EQ(ids, std::vector<int>{render.GetInstanceID()});
    DestroyLevelManagers();
    EXPECT_EQ(FindLoadedObject(ids[0]), nullptr);
    EXPECT_EQ(Slot(kRenderSettingsSlot), nullptr);
}

TEST_F(ManagerLoadingTest, OnlyTheFilteredCollectionAsksLevelManagersForContent)
{
    // The cast holds because Stored() builds level classes on LevelGameManager.
    auto& render = static_cast<StandInManager<LevelGameManager>&>(Stored("RenderSettings", false));
    auto& lightmaps = static_cast<StandInManager<LevelGameManager>&>(Stored("LightmapSettings", false));
    lightmaps.hasContent = false;
    GetManagerContext().SetManager(kRenderSettingsSlot, &render);
    GetManagerContext().SetManager(kLightmapSettingsSlot, &lightmaps);
    // A global manager in the context, which must not raise the count of two below.
    GetManagerContext().SetManager(kInputManagerSlot, &Stored("InputManager", false));

    std::vector<int> all;
    CollectLevelManagerIDs(all);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), lightmaps.GetInstanceID()), all.end());
    std::vector<int> withContent;
    // With the flag set HasContent() decides, so the lightmap manager drops out.
    CollectLevelManagerIDs(withContent, true);
    EXPECT_EQ(withContent, std::vector<int>{render.GetInstanceID()});
}

TEST_F(ManagerLoadingTest, DestroyingAManagerEmptiesItsSlot)
{
    Object& input = Stored("InputManager");
    GetManagerContext().SetManager(kInputManagerSlot, &input);
    EXPECT_TRUE(GetManagerContext().HasManager(kInputManagerSlot));
    EXPECT_EQ(GetGameManagerFromContext(kInputManagerSlot), &input);
    // Nobody clears the slot by hand; destruction itself has to do it, or the context would keep a
    // dangling pointer.
    DestroyObjectByInstanceID(input.GetInstanceID());
    EXPECT_FALSE(GetManagerContext().HasManager(kInputManagerSlot));
    EXPECT_EQ(GetManagerContext().GetManager(kInputManagerSlot), nullptr);
}

TEST_F(ManagerLoadingTest, NavigationSettingsAreFoundInTheSceneManagersInOrder)
{
    Object& render = Stored("RenderSettings", false);
    Object& nav = Stored("NavMeshSettings", false);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(render);
    // The navigation settings are already in memory, so a null answer shows that the search covers
    // the queue and not all loaded objects.
    EXPECT_EQ(FindLoadedNavMeshSettings(queue), nullptr);
    queue.Add(nav);
    EXPECT_EQ(FindLoadedNavMeshSettings(queue), &nav);
}
