/*
 * Turns profile text and command-line options into a `DeviceProfile`. Both sources go through
 * `applyKey`, so a value meets the same checks wherever it comes from. `parse` and
 * `applyCommandLine` work on a copy and assign it back only when everything succeeded, which keeps
 * a failed call from leaving a half-changed profile. Screen values have a small grammar of their
 * own: a size word followed by options.
 */
#include "Kits/HostOS/Device/DeviceProfile.h"

#include <algorithm>

#include "Kits/HostOS/Core/Text.h"
#include "Kits/HostOS/Graphics/EaglContext.h"

namespace hostos {
namespace {

// Needs exactly two positive numbers around one 'x': "750x1334" gives 750 by 1334, while "750" and
// "750x1334x2" are refused. `size` is written only on success.
bool parsePixelSize(std::string_view text, Size& size) {
  const auto parts = split(text, 'x');
  if (parts.size() != 2) return false;
  const auto w = parseReal(parts[0]), h = parseReal(parts[1]);
  if (!w || !h || *w <= 0 || *h <= 0) return false;
  size = {*w, *h};
  return true;
}

bool parsePositive(std::string_view text, double& value) {
  const auto parsed = parseReal(text);
  if (!parsed || *parsed <= 0) return false;
  value = *parsed;
  return true;
}

// "375x667@2 native=2 modes=750x1334,640x1136 overscan=0"
bool parseScreenLine(std::string_view text, ScreenProfile& screen, std::string& error) {
  // Repeated spaces give empty pieces, which are dropped here so that words[0] is the size.
  std::vector<std::string_view> words;
  for (std::string_view word : split(trim(text), ' '))
    if (!trim(word).empty()) words.push_back(trim(word));
  if (words.empty() || !parseScreenSize(words[0], screen.points, screen.scale)) {
    error = "bad screen size (expected WIDTHxHEIGHT@SCALE)";
    return false;
  }
  // The scale just read is the default native scale; a "native=" option below replaces it.
  screen.nativeScale = screen.scale;
  screen.modes.clear();
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    // For a word without '=', `eq` is npos: the key is then the whole word and the value is empty.
    const std::string_view key = words[i].substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : words[i].substr(eq + 1);
    // Stays false for an unknown key, so a misspelt option is reported rather than skipped.
    bool ok = false;
    if (key == "native") {
      ok = parsePositive(value, screen.nativeScale);
    } else if (key == "modes") {
      ok = true;
      for (std::string_view mode : split(value, ',')) {
        Size size;
        // Once one mode fails, `ok` stays false for the rest of the list. The placeholder sizes
        // pushed meanwhile do no harm, because the caller drops the screen on failure.
        ok = ok && parsePixelSize(mode, size);
        screen.modes.push_back(size);
      }
    } else if (key == "overscan") {
      const auto parsed = parseInteger(value);
      ok = parsed && *parsed >= 0 && *parsed <= 2;
      if (ok) screen.overscanCompensation = static_cast<int>(*parsed);
    }
    if (!ok) {
      error = "bad screen option '" + std::string(words[i]) + "'";
      return false;
    }
  }
  // Without a "modes=" option the one mode is points times scale: 375x667@2 gives 750x1334.
  if (screen.modes.empty())
    screen.modes.push_back({screen.points.width * screen.scale, screen.points.height * screen.scale});
  // A screen the device cannot draw would run with no frame to present.
  for (const Size& pixels : {Size{screen.points.width * screen.scale, screen.points.height * screen.scale}, screen.modes[0]})
    if (pixels.width > kMaxSurfaceSide || pixels.height > kMaxSurfaceSide) {
      // The casts make the message show whole pixels, since std::to_string prints a double with
      // six decimals.
      error = "screen of " + std::to_string(static_cast<long long>(pixels.width)) + "x" +
              std::to_string(static_cast<long long>(pixels.height)) + " pixels: the device draws at most " +
              std::to_string(kMaxSurfaceSide) + " a side";
      return false;
    }
  return true;
}

bool parseIdiom(std::string_view text, Idiom& idiom) {
  if (text == "phone") idiom = Idiom::Phone;
  else if (text == "pad") idiom = Idiom::Pad;
  else return false;
  return true;
}

// Sets one key; `screensSeen` tracks whether this source already replaced the screen list.
bool applyKey(DeviceProfile& profile, std::string_view key, std::string_view value, bool& screensSeen,
              std::string& error) {
  if (key == "model") profile.model = value;
  else if (key == "systemName") profile.systemName = value;
  else if (key == "systemVersion") profile.systemVersion = value;
  else if (key == "idiom") {
    if (!parseIdiom(value, profile.idiom)) { error = "bad idiom '" + std::string(value) + "' (phone or pad)"; return false; }
  } else if (key == "statusBarHeight") {
    const auto height = parseReal(value);
    if (!height || *height < 0) { error = "bad status bar height '" + std::string(value) + "'"; return false; }
    profile.statusBarHeight = *height;
  } else if (key == "backButton") {
    if (value == "yes") profile.backButton = true;
    else if (value == "no") profile.backButton = false;
    else { error = "bad back button '" + std::string(value) + "' (yes or no)"; return false; }
  } else if (key == "screen") {
    ScreenProfile screen;
    if (!parseScreenLine(value, screen, error)) return false;
    // The first screen from a source clears the inherited list and later ones append. Two screen
    // lines in a file therefore replace the default screen with two, in order, and the first is
    // the main one.
    if (!screensSeen) profile.screens.clear();
    screensSeen = true;
    profile.screens.push_back(screen);
  } else {
    // Every path that returns false sets `error`; `parse` relies on this, as it looks at the
    // message and not at the result.
    error = "unknown key '" + std::string(key) + "'";
    return false;
  }
  return true;
}

}  // namespace

// For "375x667@2" the '@' is at index 7, so the scale is read from "2" and the size from
// "375x667". Without '@' the scale stays 1 and the whole text is the size. A failed call may
// already have changed `scale`.
bool parseScreenSize(std::string_view text, Size& points, double& scale) {
  const size_t at = text.find('@');
  scale = 1;
  if (at != std::string_view::npos && !parsePositive(text.substr(at + 1), scale)) return false;
  return parsePixelSize(text.substr(0, at), points);
}

bool DeviceProfile::parse(std::string_view text, std::string& error) {
  DeviceProfile parsed = *this;
  bool screensSeen = false;
  int lineNumber = 0;
  for (std::string_view line : split(text, '\n')) {
    // Counted before blank and comment lines are skipped, so that the number in a message matches
    // the file.
    ++lineNumber;
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // Splits at the first '=' only, which leaves the ones inside a value such as "375x667@2
    // native=2" for the screen parser.
    const size_t eq = line.find('=');
    std::string keyError;
    if (eq == std::string_view::npos) keyError = "expected 'key = value'";
    else applyKey(parsed, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), screensSeen, keyError);
    if (!keyError.empty()) {
      error = "device profile line " + std::to_string(lineNumber) + ": " + keyError;
      return false;
    }
  }
  *this = parsed;
  return true;
}

bool DeviceProfile::loadFile(const std::string& path, std::string& error) {
  std::string text;
  if (!readFile(path, text)) {
    error = "cannot read device profile '" + path + "'";
    return false;
  }
  return parse(text, error);
}

bool DeviceProfile::applyCommandLine(int argc, const char* const* argv, std::string& error) {
  // Pairs each option prefix with the key the profile file uses. The prefixes end in '=' and none
  // begins another, so an argument matches at most one.
  static const std::pair<std::string_view, std::string_view> options[] = {
      {"--model=", "model"}, {"--system-name=", "systemName"}, {"--system-version=", "systemVersion"},
      {"--idiom=", "idiom"}, {"--status-bar-height=", "statusBarHeight"}, {"--back-button=", "backButton"},
      {"--screen=", "screen"}};
  DeviceProfile parsed = *this;
  // The profile file first, so that the other options override it.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // 17 is the length of "--device-profile=". With several such options each file is applied over
    // the one before.
    if (arg.starts_with("--device-profile=") && !parsed.loadFile(std::string(arg.substr(17)), error)) return false;
  }
  // Starts afresh after the files, so the first --screen drops their screens and further ones add
  // to it.
  bool screensSeen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    for (const auto& [prefix, key] : options) {
      if (!arg.starts_with(prefix)) continue;
      std::string keyError;
      if (!applyKey(parsed, key, arg.substr(prefix.size()), screensSeen, keyError)) {
        error = "option " + std::string(arg) + ": " + keyError;
        return false;
      }
    }
  }
  *this = parsed;
  return true;
}

// Compares part by part as numbers: for "8.10" and "8.2" the first parts tie, then 10 > 2 gives 1.
// Missing parts count as 0, so "8" equals "8.0", and so do parts that do not parse.
int compareVersions(std::string_view a, std::string_view b) {
  const auto left = split(a, '.'), right = split(b, '.');
  for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const long long x = i < left.size() ? parseInteger(left[i]).value_or(0) : 0;
    const long long y = i < right.size() ? parseInteger(right[i]).value_or(0) : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace hostos
