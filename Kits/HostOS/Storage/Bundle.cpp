#include "Kits/HostOS/Storage/Bundle.h"

#include <mutex>
#include <set>
#include <sys/stat.h>

#include "Kits/HostOS/Core/Text.h"
#include "Kits/HostOS/Views/View.h"

namespace hostos {
namespace {
std::shared_ptr<Bundle>& mainSlot() {
  static std::shared_ptr<Bundle> bundle;
  return bundle;
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct Frameworks {
  std::mutex mutex;
  std::set<std::string> available;
};
Frameworks& frameworks() {
  static Frameworks registry;
  return registry;
}
}  // namespace

bool isContainedRelativePath(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  for (std::string_view segment : split(relative, '/'))
    if (segment.empty() || segment == "." || segment == "..") return false;
  return relative.find('\0') == std::string::npos;
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  info_.value = PlistDictionary{};
  const std::string infoPath = path_ + "/Info.plist";
  if (!isRegularFile(infoPath)) return;
  PlistValue parsed;
  if (!loadPropertyList(infoPath, parsed, infoError_)) return;
  if (!parsed.asDictionary()) {
    infoError_ = "'" + infoPath + "': the top level is not a dictionary";
    return;
  }
  info_ = std::move(parsed);
}

Bundle* Bundle::mainBundle() { return mainSlot().get(); }
void Bundle::setMainBundle(std::shared_ptr<Bundle> bundle) { mainSlot() = std::move(bundle); }

std::string Bundle::bundleIdentifier() const {
  const PlistValue* id = info_.find("CFBundleIdentifier");
  return id && id->asString() ? *id->asString() : std::string();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const {
  const std::string file = type.empty() ? name : name + "." + type;
  if (!isContainedRelativePath(file)) return {};
  const std::string path = path_ + "/" + file;
  return isRegularFile(path) ? path : std::string();
}

std::shared_ptr<View> Bundle::loadNibNamed(const std::string& name) const {
  auto view = std::make_shared<View>();
  view->name = name;
  return view;
}

bool Bundle::loadDataAsset(const std::string& name, std::vector<uint8_t>& data, std::string& error) const {
  if (!isContainedRelativePath(name)) {
    error = "invalid data asset name '" + name + "'";
    return false;
  }
  std::string bytes;
  const std::string path = path_ + "/DataAssets/" + name;
  if (!isRegularFile(path) || !readFile(path, bytes)) {
    error = "no data asset named '" + name + "'";
    return false;
  }
  data.assign(bytes.begin(), bytes.end());
  return true;
}

bool isFrameworkAvailable(const std::string& path) {
  std::lock_guard<std::mutex> lock(frameworks().mutex);
  return frameworks().available.count(path) != 0;
}

void setFrameworkAvailable(const std::string& path, bool available) {
  std::lock_guard<std::mutex> lock(frameworks().mutex);
  if (available) frameworks().available.insert(path);
  else frameworks().available.erase(path);
}

}  // namespace hostos
