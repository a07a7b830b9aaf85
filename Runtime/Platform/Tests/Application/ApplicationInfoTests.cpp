// Application facts from a written bundle: identifier, version preference,
// launch storyboard, and the install mode of provisioning-profile fixtures,
// computed once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Runtime/Platform/Application/ApplicationInfo.h"

namespace
{
std::string InfoPlist(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

// A provisioning profile: binary signature bytes around the property list.
std::string Profile(const std::string& entries)
{
    // The lengths are given explicitly because the tail ends in a zero byte, which a plain C
    // string would drop.
    return std::string("\x30\x82\x1f\xe9\x06\x09\xff", 7) + InfoPlist(entries) + std::string("\xa0\x82\x0c\x00", 4);
}

// Each test describes its bundle through UseBundle, which writes the files into a temporary folder
// and makes them the main bundle. Both the main bundle and the cached facts are process-wide, so
// TearDown clears them even after a failed test.
class ApplicationInfoTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        hostos::Bundle::setMainBundle(nullptr);
        ResetApplicationInfoCaches();
    }
    void UseBundle(const std::string& infoEntries, const std::string* profile = nullptr)
    {
        ResetApplicationInfoCaches();
        // Removes the earlier bundle entirely; a profile left from the previous call would
        // otherwise be found by a case that passes none.
        std::filesystem::remove_all(m_Folder.file("App.app"));
        m_Folder.write("App.app/Info.plist", InfoPlist(infoEntries));
        if (profile)
            m_Folder.write("App.app/embedded.mobileprovision", *profile);
        // Installed last, when the files it describes are already on disk.
        hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(m_Folder.file("App.app")));
    }
    hostos_test::TempFolder m_Folder;
};
}

TEST_F(ApplicationInfoTest, IdentifierVersionAndStoryboard)
{
    UseBundle("<key>CFBundleIdentifier</key><string>com.kyvex.sample</string>"
              "<key>CFBundleShortVersionString</key><string>1.2</string>");
    EXPECT_EQ(GetApplicationBundleIdentifier(), "com.kyvex.sample");
    EXPECT_EQ(GetApplicationVersion(), "1.2");
    EXPECT_EQ(GetLaunchStoryboardName(), nullptr);

    // With both version keys present CFBundleVersion wins, so 345 is expected and not 1.2.
    UseBundle("<key>CFBundleShortVersionString</key><string>1.2</string>"
              "<key>CFBundleVersion</key><string>345</string>"
              "<key>UILaunchStoryboardName</key><string>Launch Screen</string>");
    EXPECT_EQ(GetApplicationVersion(), "345");
    EXPECT_STREQ(GetLaunchStoryboardName(), "Launch Screen");
    // A missing identifier is an empty string, whereas a missing storyboard name above is null.
    EXPECT_EQ(GetApplicationBundleIdentifier(), "");
}

TEST_F(ApplicationInfoTest, InstallModesOfProfiles)
{
    const std::string devices = "<key>ProvisionedDevices</key><array><string>0123abcd</string></array>";
    // Mode 0 means no readable property list, 1 a readable one without devices, 2 and 3 a device
    // list with and without get-task-allow. The last row also carries a device list, which shows
    // that ProvisionsAllDevices takes precedence and gives 4.
    struct Case { const char* what; std::string profile; int mode; } cases[] = {
        {"no property list", std::string("\x30\x82 no list here", 15), 0},
        {"unparsable", Profile("<key>broken") , 0},
        {"empty dictionary", Profile(""), 1},
        {"no device list", Profile("<key>Name</key><string>Store</string>"), 1},
        {"empty device list", Profile("<key>ProvisionedDevices</key><array/>"), 1},
        {"debugging allowed", Profile(devices + "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>"), 2},
        {"no debugging", Profile(devices + "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>"), 3},
        {"all devices", Profile("<key>ProvisionsAllDevices</key><true/>" + devices), 4},
    };
    for (const Case& c : cases)
    {
        UseBundle("", &c.profile);
        EXPECT_EQ(GetApplicationInstallMode(), c.mode) << c.what;
    }
    // No profile file at all gives the same 0 as an unreadable one.
    UseBundle("");
    EXPECT_EQ(GetApplicationInstallMode(), 0);
}

TEST_F(ApplicationInfoTest, InstallModeIsComputedOnce)
{
    const std::string profile = Profile("<key>ProvisionsAllDevices</key><true/>");
    UseBundle("", &profile);
    EXPECT_EQ(GetApplicationInstallMode(), 4);
    // Deletes the profile behind the cache's back, without UseBundle and its reset. A second
    // reading would find no profile and answer 0, so the 4 below can only come from the stored
    // value.
    std::filesystem::remove(m_Folder.file("App.app/embedded.mobileprovision"));
    EXPECT_EQ(GetApplicationInstallMode(), 4); // the bundle is not read again
}
