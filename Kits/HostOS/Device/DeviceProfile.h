#pragma once
// What the headless device pretends to be: model, system, idiom, screens and
// status bar. Read from a small text file of "key = value" lines ('#' starts a
// comment) and/or from command-line options, which override the file:
//
//   model = iPhone7,2            --model=iPhone7,2
//   systemName = iPhone OS       --system-name=...
//   systemVersion = 8.2          --system-version=8.2
//   idiom = phone | pad          --idiom=pad
//   statusBarHeight = 20         --status-bar-height=20   (points, >= 0)
//   backButton = no | yes        --back-button=yes        (a hardware back key)
//   screen = 375x667@2 [native=2.0] [modes=750x1334,640x1136] [overscan=0]
//                                --screen=375x667@2 (replaces the file's screens)
//                                --device-profile=<file>
//
// A screen line gives its portrait size in points and its scale; its first
// mode is the preferred one (pixel sizes; by default points x scale). The first
// screen is the main screen. Plain value type.
#include <string>
#include <string_view>
#include <vector>

#include "Kits/HostOS/Views/Geometry.h"

namespace hostos {

enum class Idiom { Phone = 0, Pad = 1 };

struct ScreenProfile {
  Size points{320, 480};       // portrait size, points, > 0
  double scale = 1;            // pixels per point, > 0
  double nativeScale = 1;      // > 0
  std::vector<Size> modes;     // pixel sizes; first is preferred; never empty after parsing
  int overscanCompensation = 0;
};

struct DeviceProfile {
  std::string model = "x86_64";
  std::string systemName = "iPhone OS";
  std::string systemVersion = "8.2";
  Idiom idiom = Idiom::Phone;
  double statusBarHeight = 20;  // points
  bool backButton = false;      // the device has a hardware back key (phones of this idiom have none)
  std::vector<ScreenProfile> screens{1};

  // Parses profile text over the current values; false and a message naming
  // the line when the text is malformed (the profile is then unchanged).
  bool parse(std::string_view text, std::string& error);
  bool loadFile(const std::string& path, std::string& error);
  // Applies the options above, ignoring arguments it does not know.
  bool applyCommandLine(int argc, const char* const* argv, std::string& error);
};

// Parses "375x667@2" (scale optional, default 1) into points and scale.
bool parseScreenSize(std::string_view text, Size& points, double& scale);

// Compares dotted version numbers numerically ("8.10" > "8.2"); -1, 0 or 1.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace hostos
