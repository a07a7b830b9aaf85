#pragma once
// The app's folder: its path, identifier and information property list
// ("Info.plist", read once), its resources, and its data assets (files under
// "DataAssets/" by name). Also the registry of optional system frameworks,
// which are absent unless a test or the command line says otherwise.
// The main bundle is set at start and read from any thread afterwards.
#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Core/PropertyList.h"

namespace hostos {

class View;

class Bundle {
 public:
  explicit Bundle(std::string path);

  static Bundle* mainBundle();  // null until set
  static void setMainBundle(std::shared_ptr<Bundle> bundle);

  const std::string& bundlePath() const { return path_; }
  // "CFBundleIdentifier" of the information list, or empty.
  std::string bundleIdentifier() const;
  // The information list; an empty dictionary when "Info.plist" is missing
  // or malformed (then `infoError` says why).
  const PlistValue& infoDictionary() const { return info_; }
  const std::string& infoError() const { return infoError_; }
  const PlistValue* objectForInfoDictionaryKey(const std::string& key) const { return info_.find(key); }

  // "<bundle>/<name>.<type>" when it exists, else empty. Names with ".." or
  // a leading '/' find nothing.
  std::string pathForResource(const std::string& name, const std::string& type) const;
  // Interface files are not loaded headless: a placeholder view stands in.
  std::shared_ptr<View> loadNibNamed(const std::string& name) const;

  // Reads the data asset `name` ("<bundle>/DataAssets/<name>"). Empty names,
  // absolute names and names with a ".." segment are refused.
  bool loadDataAsset(const std::string& name, std::vector<uint8_t>& data, std::string& error) const;

 private:
  std::string path_;
  PlistValue info_;
  std::string infoError_;
};

// True when `relative` is a non-empty relative path without "." or ".." segments
// nor empty segments, so joining it to a folder stays inside that folder.
bool isContainedRelativePath(const std::string& relative);

// Optional system frameworks, keyed by path, e.g.
// "/System/Library/Frameworks/Metal.framework". Absent by default.
bool isFrameworkAvailable(const std::string& path);
void setFrameworkAvailable(const std::string& path, bool available);

}  // namespace hostos
