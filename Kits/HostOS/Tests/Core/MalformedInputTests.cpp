// Every reader of outside text survives damaged input: it either parses or
// says why, and never crashes (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <random>

#include "Kits/HostOS/Core/PropertyList.h"
#include "Kits/HostOS/Device/DeviceProfile.h"
#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Storage/UserDefaults.h"

namespace hostos {
namespace {

// Deterministic damage: flipped, dropped, duplicated and inserted bytes, and truncation.
std::vector<std::string> mutations(const std::string& seed, int count) {
  // A fixed seed gives the same sequence on every platform, because the standard defines the
  // output of `mt19937`. A failing text therefore comes back on the next run.
  std::mt19937 random(1234);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    // The emptiness check protects the modulo below: an erase or a truncation at 0 can leave no
    // text, and a remainder by zero is undefined.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = random() % text.size();
      switch (random() % 5) {
        case 0: text[at] = static_cast<char>(random()); break;
        // An erase that reaches past the end is cut there by `std::string`, so no range check is
        // needed.
        case 1: text.erase(at, 1 + random() % 8); break;
        // `substr` makes a copy first, so the text can be inserted into itself. A length of 0
        // leaves it unchanged.
        case 2: text.insert(at, text.substr(at, random() % 16)); break;
        // The literal has ten characters plus its terminator, so indexes 0 to 10 are all valid.
        // Both 6 and 10 give a zero byte.
        case 3: text.insert(at, 1, "<>/\"\\\n\0%@:"[random() % 11]); break;
        case 4: text.resize(at); break;
      }
    }
    out.push_back(text);
  }
  return out;
}

// Damaged text may still be valid, so a successful parse passes. Only a failure that leaves
// `error` empty is reported.
template <class Parse>
void expectClearFailures(const std::string& seed, Parse parse) {
  for (const std::string& text : mutations(seed, 400)) {
    // A new string for each text, so that a message from an earlier round cannot hide a silent
    // failure.
    std::string error;
    if (!parse(text, error)) {
      EXPECT_FALSE(error.empty()) << ::testing::PrintToString(text);
    }
  }
}

TEST(MalformedInputTest, PropertyLists) {
  expectClearFailures(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><array><integer>1</integer>"
      "<real>2.5</real><string>x&amp;y</string><data>AAEC</data><date>2020-01-01T00:00:00Z</date>"
      "<true/><dict><key>b</key><false/></dict></array></dict></plist>",
      [](const std::string& text, std::string& error) {
        PlistValue value;
        return parsePropertyList(text, value, error);
      });
}

TEST(MalformedInputTest, Urls) {
  expectClearFailures("https://user:pa%20ss@[::1]:8443/a/b?c=d&e#frag", [](const std::string& text, std::string& error) {
    return Url::parse(text, &error).has_value();
  });
}

TEST(MalformedInputTest, DefaultsFiles) {
  expectClearFailures("kyvex-defaults 1\ni count -7\nd volume 0.25\n@ name\\swith\\sspace line\\none\n",
                      [](const std::string& text, std::string& error) {
                        std::map<std::string, DefaultsValue> values;
                        std::vector<UserDefaults::UnreadableLine> unreadable;
                        // This answers false as soon as one line is unreadable, even when the
                        // others were taken, so a partial read has to give a message too.
                        return UserDefaults::decode(text, values, unreadable, error);
                      });
}

TEST(MalformedInputTest, DeviceProfiles) {
  expectClearFailures("model = iPhone7,2\nsystemVersion = 8.2\nscreen = 375x667@2 modes=750x1334 overscan=1\n",
                      [](const std::string& text, std::string& error) {
                        DeviceProfile profile;
                        return profile.parse(text, error);
                      });
}

}  // namespace
}  // namespace hostos
