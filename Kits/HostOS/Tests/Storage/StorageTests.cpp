// Bundle, property lists, data assets and user defaults.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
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

TEST(PropertyListTest, IntegersDatesAndDataThatDoNotReadAsTheirTypeAreRefused) {
  struct Case {
    const char* element;  // inside <plist><array>...</array></plist>
    const char* refusal;  // "" when it parses, else a piece of the error
  };
  const Case cases[] = {
      {"<integer> -9223372036854775808 </integer>", ""},
      {"<integer>0x7f</integer>", ""},
      {"<integer>0</integer>", ""},
      {"<integer>12abc</integer>", "malformed integer: '12abc'"},
      {"<integer></integer>", "malformed integer"},
      {"<integer/>", "malformed integer"},
      {"<integer>1e3</integer>", "malformed integer"},
      {"<integer>9223372036854775808</integer>", "malformed integer"},
      {"<integer>010</integer>", "malformed integer"},
      {"<date>2020-02-29T23:59:59Z</date>", ""},
      {"<date>yesterday</date>", "malformed date: 'yesterday'"},
      {"<date>2021-02-29T00:00:00Z</date>", "malformed date"},
      {"<date>2020-01-01T24:00:00Z</date>", "malformed date"},
      {"<date>2100-01-01T00:00:00Z</date>", "malformed date"},
      {"<data>\n  AAEC\n  AA==\n</data>", ""},
      {"<data></data>", ""},
      {"<data>AA!C</data>", "malformed data"},
      {"<data>AAECA</data>", "malformed data"},
      {"<data>AA=A</data>", "malformed data"},
      {"<!-- <integer>x</integer> --><string><![CDATA[<date>x</date>]]></string>", ""},
  };
  for (const Case& c : cases) {
    PlistValue value;
    std::string error;
    const bool parsed =
        parsePropertyList(std::string("<plist version=\"1.0\"><array>") + c.element + "</array></plist>", value, error);
    EXPECT_EQ(parsed, *c.refusal == '\0') << c.element << " " << error;
    if (!parsed) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
  PlistValue value;
  std::string error;
  ASSERT_TRUE(parsePropertyList("<plist><array><integer>-9223372036854775808</integer><integer>0x7f</integer>"
                                "<date>2001-01-01T00:01:00Z</date></array></plist>",
                                value, error));
  EXPECT_EQ(*value.asArray()->at(0).asInteger(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(*value.asArray()->at(1).asInteger(), 127);
  EXPECT_EQ(std::get<PlistDate>(value.asArray()->at(2).value).secondsSince1970, 978307260.0);
}

// A binary list of `levels` arrays, each holding the next one twice (the
// last holds `leaf` twice, or nothing): small, but 2^levels objects read out.
std::string DoublingBinaryPlist(int levels, const std::string& leaf = "") {
  std::string bytes = "bplist00";
  std::vector<size_t> offsets;
  for (int k = 0; k < levels; ++k) {
    offsets.push_back(bytes.size());
    bytes += {'\xA2', static_cast<char>(k + 1), static_cast<char>(k + 1)};
  }
  offsets.push_back(bytes.size());
  bytes += leaf.empty() ? std::string("\xA0", 1) : leaf;
  const size_t table = bytes.size();
  for (size_t offset : offsets) bytes += {static_cast<char>(offset >> 8), static_cast<char>(offset)};
  std::string trailer(32, '\0');
  trailer[6] = 2;  // offset size
  trailer[7] = 1;  // reference size
  trailer[15] = static_cast<char>(offsets.size());
  trailer[30] = static_cast<char>(table >> 8);
  trailer[31] = static_cast<char>(table);
  return bytes + trailer;
}

TEST(PropertyListTest, BinaryListsThatExpandBeyondTheBudgetAreRefused) {
  struct Case {
    int levels;
    std::string leaf;
    bool parses;
  };
  const std::string string100 = "\x5F\x10\x64" + std::string(100, 's');  // an ASCII string of 100 bytes
  const std::string string60k = std::string("\x5F\x11\xEA\x60", 4) + std::string(60000, 's');
  for (const Case& c : {Case{12, "", true}, Case{24, "", false}, Case{60, "", false}, Case{10, string100, true},
                        Case{11, string60k, false}}) {
    const std::string bytes = DoublingBinaryPlist(c.levels, c.leaf);
    PlistValue value;
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(parsePropertyList(bytes, value, error), c.parses) << c.levels << " " << error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.levels;
    if (!c.parses) {
      EXPECT_NE(error.find("budget"), std::string::npos) << error;
    }
  }
  // An array that holds itself is refused, not followed.
  std::string loop = "bplist00\xA1";
  loop += '\0';
  const size_t table = loop.size();
  loop += '\x08';
  std::string trailer(32, '\0');
  trailer[6] = trailer[7] = 1;
  trailer[15] = 1;
  trailer[31] = static_cast<char>(table);
  PlistValue value;
  std::string error;
  EXPECT_FALSE(parsePropertyList(loop + trailer, value, error));
  EXPECT_FALSE(error.empty());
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
  // A home that cannot be made says why: a user gave a file's name.
  home.write("notes.txt", "x");
  EXPECT_FALSE(setHomeFolder(home.file("notes.txt"), error));
  EXPECT_EQ(error, "cannot create '" + home.file("notes.txt") + "/Documents': Not a directory");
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

TEST(UserDefaultsTest, UnreadableLinesAreReportedAndKeptWhileTheRestIsRead) {
  const struct {
    const char* text;
    const char* message;  // the unread line is the first or the second
  } cases[] = {
      {"something else\ni good 5\n", "line 1: not a defaults file header"},
      {"kyvex-defaults 1\ni key\ni good 5\n", "line 2: expected"},
      {"kyvex-defaults 1\ni key 12x\ni good 5\n", "line 2: bad integer"},
      {"kyvex-defaults 1\n@ key bad\\q\ni good 5\n", "line 2: bad escape in value"},
      {"kyvex-defaults 1\n@ k\\ey x\ni good 5\n", "line 2: bad escape in key"},
      {"kyvex-defaults 1\nZ key 1\ni good 5\n", "line 2: unknown type code"},
      {"kyvex-defaults 1\ni key 99999999999999999999\ni good 5\n", "line 2: bad integer"},
  };
  hostos_test::TempFolder home;
  for (const auto& c : cases) {
    home.write("prefs", c.text);
    UserDefaults defaults(home.file("prefs"));
    std::string error;
    EXPECT_FALSE(defaults.reload(error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    EXPECT_FALSE(defaults.valueForKey("key"));
    EXPECT_EQ(defaults.integerForKey("good"), 5) << c.text;
    std::string contents;
    readFile(home.file("prefs"), contents);
    EXPECT_EQ(contents, c.text) << "reading leaves the file as it was";

    // Writing keeps the unread line; setting its key replaces it.
    defaults.setInteger("more", 1);
    ASSERT_TRUE(defaults.synchronize());
    readFile(home.file("prefs"), contents);
    const bool firstLine = std::string(c.message).starts_with("line 1:");
    const std::string unread(split(c.text, '\n')[firstLine ? 0 : 1]);
    EXPECT_NE(contents.find(unread + "\n"), std::string::npos) << contents;
    defaults.setInteger("key", 2);
    ASSERT_TRUE(defaults.synchronize());
    UserDefaults reread(home.file("prefs"));
    EXPECT_EQ(reread.integerForKey("good"), 5) << c.text;
    EXPECT_EQ(reread.integerForKey("more"), 1) << c.text;
    EXPECT_EQ(reread.integerForKey("key"), 2) << c.text;
  }
}

// A file written by hand, as the player's manual shows it, may leave out the
// header line or begin with an editor's byte order mark: every entry is
// read, and the next write gives the file its header.
TEST(UserDefaultsTest, AHandWrittenFileWithoutItsHeaderOrWithAByteOrderMarkIsRead) {
  const char* const texts[] = {
      "i KyvexGraphicsQuality 5\n@ name x\n",
      "\xEF\xBB\xBFkyvex-defaults 1\r\ni KyvexGraphicsQuality 5\r\n@ name x\r\n",
      "\xEF\xBB\xBFi KyvexGraphicsQuality 5\n@ name x",
  };
  hostos_test::TempFolder home;
  for (const char* text : texts) {
    home.write("prefs", text);
    UserDefaults defaults(home.file("prefs"));
    std::string error;
    EXPECT_TRUE(defaults.reload(error)) << text << " -> " << error;
    EXPECT_EQ(defaults.valueForKey("KyvexGraphicsQuality"), (DefaultsValue{'i', int64_t{5}})) << text;
    EXPECT_EQ(defaults.stringForKey("name"), "x") << text;
    defaults.setInteger("more", 1);
    ASSERT_TRUE(defaults.synchronize());
    std::string contents;
    readFile(home.file("prefs"), contents);
    EXPECT_EQ(contents, "kyvex-defaults 1\ni KyvexGraphicsQuality 5\nq more 1\n@ name x\n") << text;
  }
}

TEST(UserDefaultsTest, CrlfLinesAndEveryRealReadBack) {
  hostos_test::TempFolder home;
  home.write("prefs", "kyvex-defaults 1\r\ni count 3\r\n@ name x\r\n");
  UserDefaults crlf(home.file("prefs"));
  EXPECT_EQ(crlf.integerForKey("count"), 3);
  EXPECT_EQ(crlf.stringForKey("name"), "x");

  UserDefaults writer(home.file("reals"));
  const double reals[] = {std::nan(""), -std::nan(""), INFINITY, -INFINITY, 0.1, -0.0, 5e-324};
  for (size_t i = 0; i < std::size(reals); ++i) writer.setReal("r" + std::to_string(i), reals[i]);
  ASSERT_TRUE(writer.synchronize());
  UserDefaults reader(home.file("reals"));
  std::string error;
  EXPECT_TRUE(reader.reload(error)) << error;
  for (size_t i = 0; i < std::size(reals); ++i) {
    const double read = reader.realForKey("r" + std::to_string(i));
    if (std::isnan(reals[i])) {
      EXPECT_TRUE(std::isnan(read)) << i;
    } else {
      EXPECT_EQ(std::memcmp(&read, &reals[i], sizeof(double)), 0) << i;
    }
  }
}

TEST(UserDefaultsTest, ConcurrentSynchronizeCallsAllSucceed) {
  hostos_test::TempFolder home;
  UserDefaults defaults(home.file("prefs"));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        defaults.setInteger("thread" + std::to_string(t), i);
        std::string error;
        if (!defaults.synchronize(error)) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  UserDefaults reread(home.file("prefs"));
  for (int t = 0; t < 4; ++t) EXPECT_EQ(reread.integerForKey("thread" + std::to_string(t)), 4);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left behind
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
