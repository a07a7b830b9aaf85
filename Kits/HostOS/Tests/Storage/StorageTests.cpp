// Bundle, property lists, data assets and user defaults.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Core/PropertyList.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Core/Text.h"
#include "Kits/HostOS/Storage/UserDefaults.h"

namespace hostos {
namespace {

const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.kyvex.sample</string>
  <key>CFBundleVersion</key><integer>42</integer>
  <key>Scale</key><real>1.5</real>
  <key>Landscape</key><true/>
  <key>Blob</key><data>AAEC</data>
  <key>Orientations</key><array><string>portrait</string><string>landscape</string></array>
</dict>
</plist>
)";

TEST(PropertyListTest, ParsesEveryValueType) {
  PlistValue root;
  std::string error;
  ASSERT_TRUE(parsePropertyList(kInfoPlist, root, error)) << error;
  EXPECT_EQ(*root.find("CFBundleIdentifier")->asString(), "com.kyvex.sample");
  EXPECT_EQ(*root.find("CFBundleVersion")->asInteger(), 42);
  EXPECT_EQ(*root.find("Scale")->asReal(), 1.5);
  EXPECT_TRUE(*root.find("Landscape")->asBool());
  EXPECT_EQ(*root.find("Blob")->asData(), (PlistData{0, 1, 2}));
  ASSERT_EQ(root.find("Orientations")->asArray()->size(), 2u);
  EXPECT_EQ(root.find("Missing"), nullptr);
}

TEST(PropertyListTest, MalformedInputGivesAnErrorNotACrash) {
  const std::string cases[] = {
      "",
      "hello",
      "<plist><dict><key>a</key>",
      "<plist version=\"1.0\"><dict><key>a</key><integer>zz</integer></dict></plist>x<",
      "<plist><array><string>unterminated</array></plist>",
      "bplist00\x01\x02",
      std::string("<plist>\0</plist>", 16),
  };
  for (const std::string& text : cases) {
    PlistValue value;
    value.value = std::string("unchanged");
    std::string error;
    if (!parsePropertyList(text, value, error)) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(*value.asString(), "unchanged");
    }
  }
  PlistValue value;
  std::string error;
  EXPECT_FALSE(parsePropertyList("<plist><dict><key>a</key>", value, error));
  EXPECT_FALSE(loadPropertyList("/nonexistent.plist", value, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(PropertyListTest, FindsThePlistInsideASignedProfile) {
  const std::string profile = std::string("\x30\x82junk", 6) + "<?xml version=\"1.0\"?><plist><dict/></plist>tail";
  const auto found = findEmbeddedPropertyList(profile);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->starts_with("<?xml"));
  EXPECT_TRUE(found->ends_with("</plist>"));
  EXPECT_FALSE(findEmbeddedPropertyList("no list here <plist> unterminated"));
}

TEST(BundleTest, ReadsInfoResourcesAndDataAssetsInsideTheBundleOnly) {
  hostos_test::TempFolder root;
  root.write("App/Info.plist", kInfoPlist);
  root.write("App/Data/mainData", "x");
  root.write("App/DataAssets/sub/file.bytes", "payload");
  root.write("secret.bytes", "outside");
  Bundle bundle(root.file("App"));
  EXPECT_EQ(bundle.bundleIdentifier(), "com.kyvex.sample");
  EXPECT_EQ(*bundle.objectForInfoDictionaryKey("CFBundleVersion")->asInteger(), 42);
  EXPECT_EQ(bundle.pathForResource("Data/mainData", ""), root.file("App/Data/mainData"));
  EXPECT_EQ(bundle.pathForResource("missing", "png"), "");
  EXPECT_EQ(bundle.pathForResource("../secret", "bytes"), "");

  std::vector<uint8_t> data;
  std::string error;
  ASSERT_TRUE(bundle.loadDataAsset("sub/file.bytes", data, error)) << error;
  EXPECT_EQ(std::string(data.begin(), data.end()), "payload");
  for (const char* bad : {"", "../../secret.bytes", "sub/../../../secret.bytes", "/etc/passwd", "sub//file.bytes"}) {
    error.clear();
    EXPECT_FALSE(bundle.loadDataAsset(bad, data, error)) << bad;
    EXPECT_NE(error.find("invalid data asset name"), std::string::npos) << bad;
  }
  EXPECT_FALSE(bundle.loadDataAsset("sub/none.bytes", data, error));
  EXPECT_NE(error.find("no data asset named"), std::string::npos);
}

TEST(BundleTest, MalformedInfoListLeavesAnEmptyDictionaryAndSaysWhy) {
  hostos_test::TempFolder root;
  root.write("Info.plist", "<plist><dict><key>broken");
  Bundle bundle(root.path());
  EXPECT_TRUE(bundle.infoDictionary().asDictionary()->empty());
  EXPECT_NE(bundle.infoError().find("malformed property list"), std::string::npos);
  EXPECT_EQ(bundle.bundleIdentifier(), "");
}

TEST(BundleTest, FrameworksAreAbsentUnlessMadeAvailable) {
  const std::string metal = "/System/Library/Frameworks/Metal.framework";
  EXPECT_FALSE(isFrameworkAvailable(metal));
  setFrameworkAvailable(metal, true);
  EXPECT_TRUE(isFrameworkAvailable(metal));
  setFrameworkAvailable(metal, false);
  EXPECT_FALSE(isFrameworkAvailable(metal));
}

TEST(SearchPathsTest, StandardFoldersLieUnderTheHomeFolder) {
  hostos_test::TempFolder home;
  std::string error;
  ASSERT_TRUE(setHomeFolder(home.path() + "/", error));
  EXPECT_EQ(documentsDirectory(), home.path() + "/Documents");
  EXPECT_EQ(cachesDirectory(), home.path() + "/Library/Caches");
  std::string unused;
  EXPECT_TRUE(makeFolders(preferencesDirectory()));
  EXPECT_FALSE(setHomeFolder("", error));
}

TEST(UserDefaultsTest, TypedValuesRoundTripThroughASecondProcess) {
  hostos_test::TempFolder home;
  const std::string path = home.file("com.kyvex.sample");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UserDefaults writer(path);
    writer.setInteger("count", -7, 'i');
    writer.setInteger("big", 1LL << 40);
    writer.setReal("volume", 0.25, 'f');
    writer.setString("name with spaces", "line one\nline\\two\t ");
    ::_exit(writer.synchronize() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  UserDefaults reader(path);
  EXPECT_EQ(reader.valueForKey("count"), (DefaultsValue{'i', int64_t{-7}}));
  EXPECT_EQ(reader.integerForKey("big"), 1LL << 40);
  EXPECT_EQ(reader.valueForKey("volume")->typeCode, 'f');
  EXPECT_EQ(reader.realForKey("volume"), 0.25);
  EXPECT_EQ(reader.stringForKey("name with spaces"), "line one\nline\\two\t ");
  EXPECT_EQ(reader.stringForKey("count"), "-7");
  EXPECT_EQ(reader.integerForKey("absent"), 0);
  reader.removeObject("count");
  EXPECT_FALSE(reader.valueForKey("count"));
}

TEST(UserDefaultsTest, MalformedFilesAreReportedAndLeftAlone) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "bad header"},
      {"something else\n", "bad header"},
      {"kyvex-defaults 1\ni key\n", "line 2: expected"},
      {"kyvex-defaults 1\ni key 12x\n", "line 2: bad integer"},
      {"kyvex-defaults 1\nd key nan\n", "line 2: bad real number"},
      {"kyvex-defaults 1\n@ key bad\\q\n", "line 2: bad escape in value"},
      {"kyvex-defaults 1\nZ key 1\n", "line 2: unknown type code"},
      {"kyvex-defaults 1\ni key 99999999999999999999\n", "line 2: bad integer"},
  };
  hostos_test::TempFolder home;
  for (const auto& c : cases) {
    home.write("prefs", c.text);
    UserDefaults defaults(home.file("prefs"));
    std::string error;
    EXPECT_FALSE(defaults.reload(error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    EXPECT_FALSE(defaults.valueForKey("key"));
    std::string contents;
    readFile(home.file("prefs"), contents);
    EXPECT_EQ(contents, c.text) << "the file stays as it was";
  }
}

TEST(UserDefaultsTest, SynchronizeReplacesTheFileAtomically) {
  hostos_test::TempFolder home;
  const std::string path = home.file("prefs");
  UserDefaults defaults(path);
  defaults.setInteger("a", 1);
  ASSERT_TRUE(defaults.synchronize());
  // A writer that dies before renaming leaves only its temporary file behind.
  home.write("prefs.tmp-99999", "kyvex-defaults 1\ni a 2\ni b");
  UserDefaults reread(path);
  EXPECT_EQ(reread.integerForKey("a"), 1);
  // A folder that cannot be written fails loudly and keeps the old file.
  UserDefaults nowhere(home.file("missing/prefs"));
  std::string error;
  EXPECT_FALSE(nowhere.synchronize(error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // prefs and the stale temporary; no partial "prefs"
}

}  // namespace
}  // namespace hostos
