/*
 * Keeps the process's device in a function-local slot that `boot` fills, `shutdown` empties and
 * the two accessors read. Construction copies the profile and makes an owned `Screen` for each
 * screen entry, fixing from the system version whether its bounds follow the orientation. The
 * vendor identifier is found lazily: first in memory, then in a file, then as a new UUID.
 */
#include "Kits/HostOS/Device/Device.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {
std::unique_ptr<Device>& deviceSlot() {
  static std::unique_ptr<Device> device;
  return device;
}

}  // namespace

std::string makeUuid() {
  std::random_device random;
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  // Keeps the low four bits and sets the high ones to 4, so 0xAB becomes 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += formatString("%02X", bytes[i]);
  }
  return text;
}

Device::Device(const DeviceProfile& profile) : profile_(profile) {
  // Guarantees a main screen at index 0 even for a profile that lists none.
  if (profile_.screens.empty()) profile_.screens.emplace_back();
  for (const ScreenProfile& screen : profile_.screens) addScreen(screen);
}

bool Device::boot(const DeviceProfile& profile, const std::string& homeFolder, std::string& error) {
  // Comes first so that a failure leaves an earlier device in place.
  if (!setHomeFolder(homeFolder, error)) return false;
  deviceSlot().reset(new Device(profile));
  return true;
}

void Device::shutdown() { deviceSlot().reset(); }

Device* Device::currentOrNull() { return deviceSlot().get(); }

Device& Device::current() {
  if (!deviceSlot()) assertionFailure("the device has not booted");
  return *deviceSlot();
}

bool Device::systemVersionAtLeast(const char* version) const {
  return compareVersions(profile_.systemVersion, version) >= 0;
}

Screen* Device::addScreen(const ScreenProfile& profile) {
  screens_.push_back(std::make_unique<Screen>(profile, systemVersionAtLeast("8.0")));
  return screens_.back().get();
}

bool Device::removeScreen(Screen* screen) {
  // Starting after index 0 means that the main screen is never found, so asking to remove it
  // returns false.
  auto found = std::find_if(screens_.begin() + 1, screens_.end(), [screen](const auto& s) { return s.get() == screen; });
  if (screens_.empty() || found == screens_.end()) return false;
  screens_.erase(found);
  return true;
}

std::string Device::identifierForVendor() {
  if (!identifierForVendor_.empty()) return identifierForVendor_;
  const std::string path = libraryDirectory() + "/identifierForVendor";
  std::string stored, error;
  // A stored value counts only at the 36 characters of UUID text (32 digits and 4 dashes);
  // otherwise a new one overwrites it.
  if (readFile(path, stored) && trim(stored).size() == 36) {
    identifierForVendor_ = std::string(trim(stored));
  } else {
    identifierForVendor_ = makeUuid();
    // A failed write is only logged, and the identifier still serves this device from memory.
    if (!writeFileAtomically(path, identifierForVendor_ + "\n", error)) systemLog("%s", error.c_str());
  }
  return identifierForVendor_;
}

}  // namespace hostos
