// Player preferences in the user defaults: typed reads that answer the
// default for other types, the '@' key rule, yes/no preferences through the
// engine's preference seam, integers beyond 32 bits, and values that a
// later process reads from the same home folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "Kits/HostOS/Device/Device.h"
#include "Kits/HostOS/Storage/UserDefaults.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Files/Prefs/Preferences.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override { BootHome(); }
    void TearDown() override
    {
        SetPreferenceStore(nullptr);
        hostos::UserDefaults::resetStandard();
        hostos::Device::shutdown();
    }
    void BootHome()
    {
        hostos::Device::shutdown();
        hostos::UserDefaults::resetStandard();
        std::string error;
        ASSERT_TRUE(hostos::Device::boot(hostos::DeviceProfile(), m_Home.file("home"), error)) << error;
    }
    hostos_test::TempFolder m_Home;
};
}

TEST_F(PlayerPrefsTest, ValuesAnswerOnlyThroughTheirOwnType)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("score", 5));
    EXPECT_EQ(PlayerPrefs::GetInt("score", 0), 5);
    EXPECT_EQ(PlayerPrefs::GetString("score", "none"), "none");

    EXPECT_TRUE(PlayerPrefs::SetString("name", "Ada"));
    EXPECT_EQ(PlayerPrefs::GetInt("name", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("name", ""), "Ada");

    hostos::UserDefaults::standard().setReal("volume", 0.5, 'd'); // stored by the host as a real
    EXPECT_EQ(PlayerPrefs::GetInt("volume", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -4), -4);

    struct Case { char code; int64_t stored; int expected; } cases[] = {
        {'c', -3, -3}, {'S', 65535, 65535}, {'q', 2147483647, 2147483647}, {'q', -2147483648LL, -2147483647 - 1},
        {'q', 4294967296LL, 11}, {'Q', 2147483648LL, 11}, {'l', -2147483649LL, 11}};
    for (const Case& c : cases)
    {
        hostos::UserDefaults::standard().setInteger("wide", c.stored, c.code);
        EXPECT_EQ(PlayerPrefs::GetInt("wide", 11), c.expected) << c.code << " " << c.stored;
    }
}

TEST_F(PlayerPrefsTest, AtSignsInKeysAreUnderscores)
{
    PlayerPrefs::SetInt("a@b@", 9);
    EXPECT_EQ(PlayerPrefs::GetInt("a_b_", 0), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("a@b_", 0), 9);
    EXPECT_TRUE(hostos::UserDefaults::standard().valueForKey("a_b_").has_value());
}

TEST_F(PlayerPrefsTest, YesNoPreferencesGoThroughTheSeam)
{
    InstallPlayerPrefsAsPreferenceStore();
    SetPrefBool("StatsDone", true);
    EXPECT_EQ(PlayerPrefs::GetString("StatsDone", ""), "yes");
    EXPECT_TRUE(GetPrefBool("StatsDone", false));
    PlayerPrefs::SetString("Shouted", "YES");
    EXPECT_FALSE(GetPrefBool("Shouted", false));
    EXPECT_TRUE(GetPrefBool("Shouted", true));
    PlayerPrefs::SetInt("Number", 1);
    EXPECT_TRUE(GetPrefBool("Number", true));
    SetPrefBool("StatsDone", false);
    EXPECT_FALSE(GetPrefBool("StatsDone", true));
}

TEST_F(PlayerPrefsTest, ALaterProcessReadsTheValues)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        PlayerPrefs::SetInt("level", 12);
        PlayerPrefs::SetString("player", "Grace");
        PlayerPrefs::Sync();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    BootHome(); // this process starts over on the same home folder
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), 12);
    EXPECT_EQ(PlayerPrefs::GetString("player", ""), "Grace");
}
