// Device facts from device profiles: generations and densities of the model
// table, what is cached and what is asked again, the system texts, and the
// advertising identifier behind its optional framework.
#include <gtest/gtest.h>

#include "Kits/HostOS/Device/AdvertisingIdentifierManager.h"
#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Platform/Device/DeviceInfo.h"

namespace
{
// Drives the device functions through a headless device booted from a profile written to disk. The
// booted device and the cached facts outlive a single test, so TearDown drops both, also when the
// test body stopped at a failed assertion.
class DeviceInfoTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        hostos::Device::shutdown();
        ResetDeviceInfoCaches();
    }
    // Boots the headless device from a profile file naming the model.
    void Boot(const std::string& model, const std::string& extra = "")
    {
        // Boot may be called repeatedly within one test, as the model table does. The previous
        // device is shut down and its cached facts are dropped first, or the next model would be
        // answered with the last one's values.
        hostos::Device::shutdown();
        ResetDeviceInfoCaches();
        // The extra text is appended after the fixed lines, so it must consist of complete profile
        // lines of its own.
        m_Home.write("device.profile", "model = " + model + "\nsystemName = iPhone OS\nsystemVersion = 8.2\n" + extra);
        hostos::DeviceProfile profile;
        std::string error;
        ASSERT_TRUE(profile.loadFile(m_Home.file("device.profile"), error)) << error;
        ASSERT_TRUE(hostos::Device::boot(profile, m_Home.file("home"), error)) << error;
    }
    hostos_test::TempFolder m_Home;
};
}

TEST_F(DeviceInfoTest, ModelTableGivesGenerationAndDensity)
{
    // The generation is a code to be matched exactly, not a rank: iPad5,1 has 10002 while iPad5,3
    // has 24. The densities are whole numbers that a float holds exactly, so comparing with
    // EXPECT_EQ is sound.
    struct Case { const char* model; int generation; float dpi; } cases[] = {
        {"iPhone2,1", 3, 163},   {"iPhone3,1", 8, 326},  {"iPhone5,2", 13, 326},  {"iPhone5,3", 17, 326},
        {"iPhone7,2", 21, 326},  {"iPhone7,1", 22, 401}, {"iPod4,1", 9, 326},     {"iPad2,4", 10, 132},
        {"iPad2,5", 15, 163},    {"iPad3,4", 16, 264},   {"iPad4,4", 20, 326},    {"iPad4,7", 23, 326},
        {"iPad5,1", 10002, 264}, {"iPad5,3", 24, 264},   {"iPhone8,1", 10001, 326}, {"iPod7,1", 10003, 326},
    };
    for (const Case& c : cases)
    {
        Boot(c.model);
        EXPECT_STREQ(GetDeviceModel(), c.model);
        EXPECT_EQ(GetDeviceGeneration(), c.generation) << c.model;
        EXPECT_EQ(GetDeviceDPI(), c.dpi) << c.model;
    }
}

// An unknown model gives generation 0 and density -1, so callers must test for a negative density
// before computing with it.
TEST_F(DeviceInfoTest, UnrecognisedModelIsAskedAgainAndHasNoDensity)
{
    Boot("x86_64");
    EXPECT_EQ(GetDeviceGeneration(), 0);
    EXPECT_EQ(GetDeviceDPI(), -1.0f);
    EXPECT_EQ(GetDeviceDPI(), -1.0f);
    // Neither answer was cached: the tests run again for the next call.
    EXPECT_EQ(DeviceGenerationOfModel("x86_64"), 0);
    // The lookup functions take their input as an argument and give the same answers as the
    // device-based calls above.
    EXPECT_EQ(DeviceDPIOfGeneration(0), -1.0f);
}

TEST_F(DeviceInfoTest, SystemTextsAndMachineFacts)
{
    Boot("iPhone7,2");
    EXPECT_STREQ(GetSystemName(), "iPhone OS");
    EXPECT_STREQ(GetSystemVersion(), "8.2");
    EXPECT_EQ(GetOperatingSystem(), "iPhone OS 8.2");
    EXPECT_FALSE(GetProcessorType().empty());
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    const char* vendor = GetVendorIdentifier();
    // Stops here on null, because building a std::string from a null pointer below is undefined.
    ASSERT_NE(vendor, nullptr);
    // The textual form of a UUID: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(std::string(vendor).size(), 36u);
    // The unique identifier is the vendor identifier's text; STREQ compares characters, so the two
    // pointers may differ.
    EXPECT_STREQ(GetDeviceUniqueIdentifier(), vendor);
}

TEST_F(DeviceInfoTest, AdvertisingIdentifierNeedsItsFramework)
{
    Boot("iPhone7,2");
    EXPECT_EQ(GetAdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());

    // The availability switch is global state, so the test turns it off again at its end; the null
    // expected above depends on it being off.
    hostos::setFrameworkAvailable(hostos::kAdSupportFrameworkPath, true);
    const char* identifier = GetAdvertisingIdentifier();
    ASSERT_NE(identifier, nullptr);
    EXPECT_EQ(std::string(identifier), hostos::AdvertisingIdentifierManager::sharedManager()->advertisingIdentifier());
    // Changes the manager's value after it has been read once; a cached identifier would still
    // show the old text on the next line.
    hostos::AdvertisingIdentifierManager::sharedManager()->setAdvertisingIdentifier("00000000-0000-4000-8000-000000000001");
    EXPECT_STREQ(GetAdvertisingIdentifier(), "00000000-0000-4000-8000-000000000001"); // asked every call
    hostos::setFrameworkAvailable(hostos::kAdSupportFrameworkPath, false);
}

TEST_F(DeviceInfoTest, AnalyticsAskNothingWithoutEnabledAdsSettings)
{
    Boot("iPhone7,2");
    hostos::setFrameworkAvailable(hostos::kAdSupportFrameworkPath, true);
    // The counter is static and may already include lookups from other tests, so the test compares
    // it with this starting value instead of with 0.
    const int lookups = hostos::AdvertisingIdentifierManager::lookupCount();
    EXPECT_EQ(GetAnalyticsAdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(GetAnalyticsAdvertisingTrackingEnabled());
    // Covers the second way to be disabled: first no query is installed, then one answers false.
    // The count checked below must be unchanged after both.
    SetAdsSettingsEnabledQuery([] { return false; });
    EXPECT_EQ(GetAnalyticsAdvertisingIdentifier(), nullptr);
    EXPECT_EQ(hostos::AdvertisingIdentifierManager::lookupCount(), lookups);

    SetAdsSettingsEnabledQuery([] { return true; });
    hostos::AdvertisingIdentifierManager::sharedManager()->setAdvertisingTrackingEnabled(true);
    EXPECT_NE(GetAnalyticsAdvertisingIdentifier(), nullptr);
    EXPECT_TRUE(GetAnalyticsAdvertisingTrackingEnabled());
    // Puts the tracking flag, the query and the framework switch back, since all three are shared
    // with the tests that follow.
    hostos::AdvertisingIdentifierManager::sharedManager()->setAdvertisingTrackingEnabled(false);
    SetAdsSettingsEnabledQuery(nullptr);
    hostos::setFrameworkAvailable(hostos::kAdSupportFrameworkPath, false);
}
