// The ads and analytics settings as stored objects: their defaults, every
// transfer kind, older files without a field, and what a reset keeps; and
// the ads settings as the answer to the device layer's question.
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Managers/ManagerClasses.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/ServiceSettings/KyvexAdsSettings.h"
#include "Runtime/ServiceSettings/KyvexAnalyticsManager.h"
#include "Runtime/ServiceSettings/ServiceSettingsModules.h"

namespace
{
// Prepares the class registry once for the whole test program. gEnvironment hands the object to
// gtest during static initialisation, and gtest then owns it.
class ServiceSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The manager base classes come first because both settings classes register after their
        // base; the registry is initialised last, when every class used here is known.
        RegisterManagerClasses();
        RegisterManagerClassInfos();
        KyvexAdsSettings::RegisterClass();
        KyvexAnalyticsManager::RegisterClass();
        InitializeClassRegistry();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ServiceSettingsEnvironment);

// Gives each test objects made through the class registry and removes them afterwards.
class ServiceSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The slot is emptied before the objects go, so the context is not left pointing at
        // deleted settings.
        GetManagerContext().SetManager(kAdsSettingsSlot, nullptr);
        // Deletes in reverse order of creation and looks each ID up first, so an object that is
        // already gone is skipped.
        for (auto id = m_Objects.rbegin(); id != m_Objects.rend(); ++id)
            if (Object* object = FindLoadedObject(*id))
                DeleteSingleObject(object);
    }

    template<class T>
    T& New()
    {
        // The cast rests on T::kClassID being registered for T itself, which the environment has
        // done.
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        m_Objects.push_back(object.GetInstanceID());
        return object;
    }

    // The object read back from its stream form in both byte orders and
    // through the safe reader, each described by `describe`.
    template<class T, class Describe>
    void ExpectEveryTransferKeeps(T& stored, Describe describe)
    {
        // All fields are compared as one text, so a failure shows the whole object at once.
        const std::string expected = describe(stored);
        // Each read goes into a new object at its defaults. A field the transfer dropped would
        // show its default, which is why the tests store values that differ from the defaults.
        T& native = New<T>();
        ReadStream(WriteStream(stored), native);
        EXPECT_EQ(expected, describe(native));
        T& swapped = New<T>();
        // Both the writer and the reader run with swapping on; a field swapped on one side alone
        // would come back changed.
        ReadStream<true>(WriteStream<T, true>(stored), swapped);
        EXPECT_EQ(expected, describe(swapped));
        T& safe = New<T>();
        TypeTree tree;
        // The tree describes the stored object itself, so here the safe reader meets a layout with
        // every field present.
        stored.BuildTypeTree(tree, 0);
        SafeReadObject(tree, WriteStream(stored), safe);
        EXPECT_EQ(expected, describe(safe));
    }

    // IDs rather than pointers, so that TearDown can tell whether an object still exists.
    std::vector<int> m_Objects;
};

// The flags print as three digits: enabled, initialise on start-up, test mode. "101" means on, no
// start-up initialisation, test mode on.
std::string Describe(const KyvexAdsSettings& s)
{
    return std::to_string(s.m_Enabled) + std::to_string(s.m_InitializeOnStartup) + std::to_string(s.m_TestMode) + " " +
           std::to_string(s.m_EnabledPlatforms) + " '" + s.m_IosGameId + "' '" + s.m_AndroidGameId + "'";
}

std::string Describe(const KyvexAnalyticsManager& s)
{
    return std::to_string(s.m_Enabled) + std::to_string(s.m_InitializeOnStartup) + std::to_string(s.m_TestMode) +
           " '" + s.m_TestEventUrl + "' '" + s.m_TestConfigUrl + "'";
}

// The ads settings as an older project stored them, before the platform set.
struct StoredAdsSettingsWithoutPlatforms
{
    // Each flag is the opposite of its default, so "101" after reading proves the stored values
    // arrived, where defaults would give "010".
    bool enabled = true;
    bool initializeOnStartup = false;
    bool testMode = true;
    std::string iosGameId = "12345";
    std::string androidGameId = "67890";

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names must equal those in KyvexAdsSettings, since the safe reader finds fields by
        // name. m_EnabledPlatforms is missing between the padding and the game IDs.
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(initializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(testMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(iosGameId, "m_IosGameId");
        transfer.Transfer(androidGameId, "m_AndroidGameId");
    }
};
}

TEST_F(ServiceSettingsTest, AdsSettingsStoreEveryField)
{
    KyvexAdsSettings& stored = New<KyvexAdsSettings>();
    // 4294967295 is 0xFFFFFFFF, every platform bit set.
    EXPECT_EQ("010 4294967295 '' ''", Describe(stored));
    stored.m_Enabled = true;
    stored.m_InitializeOnStartup = false;
    stored.m_TestMode = true;
    // The four bytes all differ, so a missed swap shows: 0x00010204 is 66052, while its reverse
    // 0x04020100 is 67240192.
    stored.m_EnabledPlatforms = 0x00010204;
    stored.m_IosGameId = "ios-1";
    stored.m_AndroidGameId = "android-2";
    // Describe is overloaded, so its bare name could not be deduced as the template argument; the
    // lambda picks the overload.
    ExpectEveryTransferKeeps(stored, [](const KyvexAdsSettings& s) { return Describe(s); });
    EXPECT_EQ("unsigned int", FindRunningField(stored, "m_EnabledPlatforms").type);
    EXPECT_EQ("string", FindRunningField(stored, "m_IosGameId").type);

    stored.ResetToDefaults();
    EXPECT_EQ("010 4294967295 '' ''", Describe(stored));
}

TEST_F(ServiceSettingsTest, AnOlderAdsSettingsFileKeepsEveryPlatform)
{
    KyvexAdsSettings& settings = New<KyvexAdsSettings>();
    StoredAdsSettingsWithoutPlatforms stored;
    SafeReadStored(stored, settings);
    // The flags and IDs come from the file, while the mask keeps the value the new object had
    // before reading.
    EXPECT_EQ("101 4294967295 '12345' '67890'", Describe(settings));
}

TEST_F(ServiceSettingsTest, AnalyticsSettingsStoreEveryFieldAndAResetKeepsTheTestUrls)
{
    KyvexAnalyticsManager& stored = New<KyvexAnalyticsManager>();
    EXPECT_EQ("010 '' ''", Describe(stored));
    stored.m_Enabled = true;
    stored.m_InitializeOnStartup = false;
    stored.m_TestMode = true;
    stored.m_TestEventUrl = "http://127.0.0.1:8080/events";
    stored.m_TestConfigUrl = "http://127.0.0.1:8080/config";
    ExpectEveryTransferKeeps(stored, [](const KyvexAnalyticsManager& s) { return Describe(s); });

    stored.ResetToDefaults();
    // The flags go from "101" back to "010" and both URLs survive, unlike the ads settings, whose
    // reset empties the game IDs.
    EXPECT_EQ("010 'http://127.0.0.1:8080/events' 'http://127.0.0.1:8080/config'", Describe(stored));
}

TEST_F(ServiceSettingsTest, AdsAreEnabledOnlyByLoadedEnabledSettings)
{
    // Three states in turn: an empty slot, loaded settings at their defaults, and loaded settings
    // switched on. The first relies on TearDown having cleared the slot.
    EXPECT_FALSE(AreKyvexAdsSettingsEnabled());
    KyvexAdsSettings& settings = New<KyvexAdsSettings>();
    GetManagerContext().SetManager(kAdsSettingsSlot, &settings);
    EXPECT_FALSE(AreKyvexAdsSettingsEnabled());
    settings.m_Enabled = true;
    EXPECT_TRUE(AreKyvexAdsSettingsEnabled());
}
