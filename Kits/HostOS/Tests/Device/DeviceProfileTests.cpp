/*
 * Checks that a device profile is read from key = value text, that bad text is refused with the
 * number of the offending line, and that command line arguments win over a profile file. Each test
 * fills its own DeviceProfile through parse or applyCommandLine and then looks at the fields. Both
 * calls return false on failure and put the reason in the error string, which the tests match by
 * fragment.
 */
#include "Kits/HostOS/Device/DeviceProfile.h"

#include <gtest/gtest.h>

#include "Kits/HostOS/Tests/Support/TempFolder.h"

namespace hostos {
namespace {

TEST(DeviceProfileTest, ParsesAFullProfile) {
  DeviceProfile profile;
  std::string error;
  ASSERT_TRUE(profile.parse(R"(# an iPhone 6
model = iPhone7,2
systemVersion = 8.2
idiom = phone
statusBarHeight = 20
backButton = yes
screen = 375x667@2 modes=750x1334,640x1136
screen = 1920x1080 overscan=1
)", error)) << error;
  EXPECT_EQ(profile.model, "iPhone7,2");
  EXPECT_EQ(profile.systemVersion, "8.2");
  EXPECT_TRUE(profile.backButton);
  // The second screen line gives neither scale nor modes, so its own size becomes its one mode,
  // 1920x1080.
  ASSERT_EQ(profile.screens.size(), 2u);
  EXPECT_EQ(profile.screens[0].points, (Size{375, 667}));
  EXPECT_EQ(profile.screens[0].scale, 2);
  EXPECT_EQ(profile.screens[0].nativeScale, 2);
  EXPECT_EQ(profile.screens[0].modes, (std::vector<Size>{{750, 1334}, {640, 1136}}));
  EXPECT_EQ(profile.screens[1].modes, (std::vector<Size>{{1920, 1080}}));
  EXPECT_EQ(profile.screens[1].overscanCompensation, 1);
}

// The limit of 16384 counts pixels, not points: 320x9000@2 is refused because 9000 * 2 = 18000.
// Sizes listed under modes are held to the same limit.
TEST(DeviceProfileTest, MalformedLinesAreReportedWithTheirLineAndChangeNothing) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"model", "line 1: expected 'key = value'"},
      {"\nidiom = watch", "line 2: bad idiom"},
      {"screen = 0x10@2", "line 1: bad screen size"},
      {"screen = 10x10@-1", "line 1: bad screen size"},
      {"screen = 10x10 modes=5xq", "line 1: bad screen option"},
      {"screen = 100000x480@1", "line 1: screen of 100000x480 pixels: the device draws at most 16384 a side"},
      {"screen = 320x9000@2", "line 1: screen of 640x18000 pixels: the device draws at most 16384 a side"},
      {"screen = 320x480 modes=20000x480", "line 1: screen of 20000x480 pixels: the device draws at most 16384 a side"},
      {"statusBarHeight = -3", "line 1: bad status bar height"},
      {"backButton = maybe", "line 1: bad back button"},
      {"colour = red", "line 1: unknown key 'colour'"},
  };
  for (const auto& c : cases) {
    DeviceProfile profile;
    std::string error;
    EXPECT_FALSE(profile.parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    // This is the model of a profile that has read nothing.
    EXPECT_EQ(profile.model, "x86_64");
  }
}

TEST(DeviceProfileTest, CommandLineOverridesTheProfileFile) {
  hostos_test::TempFolder folder;
  folder.write("ipad.profile", "model = iPad4,4\nsystemVersion = 7.1\nidiom = pad\nscreen = 768x1024@2\n");
  const std::string fileArg = "--device-profile=" + folder.file("ipad.profile");
  // The version override stands before the profile argument and must still win, so order does not
  // decide. --frames=3 is not a profile setting and has to pass without an error.
  const char* argv[] = {"player", "--system-version=8.1", fileArg.c_str(), "--frames=3", "--screen=320x480@1"};
  DeviceProfile profile;
  std::string error;
  ASSERT_TRUE(profile.applyCommandLine(5, argv, error)) << error;
  EXPECT_EQ(profile.model, "iPad4,4");
  EXPECT_EQ(profile.systemVersion, "8.1");
  EXPECT_EQ(profile.idiom, Idiom::Pad);
  // The screen argument replaces the file's 768x1024 screen instead of adding a second one.
  ASSERT_EQ(profile.screens.size(), 1u);
  EXPECT_EQ(profile.screens[0].points, (Size{320, 480}));

  const char* bad[] = {"player", "--device-profile=/nonexistent/profile"};
  EXPECT_FALSE(profile.applyCommandLine(2, bad, error));
  EXPECT_NE(error.find("cannot read device profile"), std::string::npos);
}

TEST(DeviceProfileTest, VersionsCompareNumerically) {
  // Parts compare as numbers, so 8.10 comes after 8.2 because 10 > 2. A part that one side lacks
  // counts as zero, which makes 8 equal to 8.0.
  EXPECT_LT(compareVersions("7.1", "8.0"), 0);
  EXPECT_EQ(compareVersions("8.0", "8"), 0);
  EXPECT_GT(compareVersions("8.10", "8.2"), 0);
  EXPECT_GT(compareVersions("10.0", "9.3.5"), 0);
}

}  // namespace
}  // namespace hostos
