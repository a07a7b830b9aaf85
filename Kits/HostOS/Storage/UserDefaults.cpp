#include "Kits/HostOS/Storage/UserDefaults.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "Kits/HostOS/Storage/Bundle.h"
#include "Kits/HostOS/Storage/SearchPaths.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {

constexpr const char* kHeader = "kyvex-defaults 1";
constexpr std::string_view kIntegerCodes = "cCiIsSlLqQ";
constexpr std::string_view kRealCodes = "fd";

std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ': out += "\\s"; break;
      default: out += c;
    }
  }
  return out;
}

bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      default: return false;
    }
  }
  return true;
}

std::string formatReal(double value) { return formatString("%.17g", value); }

std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> defaults;
  return defaults;
}
std::mutex& standardMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
  std::string error;
  struct stat info;
  if (::stat(path_.c_str(), &info) == 0 && !reload(error)) systemLog("user defaults: %s", error.c_str());
}

UserDefaults& UserDefaults::standard() {
  std::lock_guard<std::mutex> lock(standardMutex());
  if (!standardSlot()) {
    std::string id = Bundle::mainBundle() ? Bundle::mainBundle()->bundleIdentifier() : std::string();
    if (!isContainedRelativePath(id) || id.find('/') != std::string::npos) id = "defaults";
    standardSlot() = std::make_unique<UserDefaults>(preferencesDirectory() + "/" + id);
  }
  return *standardSlot();
}

void UserDefaults::resetStandard() {
  std::lock_guard<std::mutex> lock(standardMutex());
  standardSlot().reset();
}

void UserDefaults::setInteger(const std::string& key, int64_t value, char typeCode) {
  if (kIntegerCodes.find(typeCode) == std::string_view::npos) typeCode = 'q';
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = DefaultsValue{typeCode, value};
}

void UserDefaults::setReal(const std::string& key, double value, char typeCode) {
  if (kRealCodes.find(typeCode) == std::string_view::npos) typeCode = 'd';
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = DefaultsValue{typeCode, value};
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = DefaultsValue{'@', value};
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(key);
}

std::optional<DefaultsValue> UserDefaults::valueForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  const auto v = valueForKey(key);
  if (!v) return 0;
  if (auto i = std::get_if<int64_t>(&v->value)) return *i;
  if (auto d = std::get_if<double>(&v->value)) return static_cast<int64_t>(*d);
  return parseInteger(std::get<std::string>(v->value)).value_or(0);
}

double UserDefaults::realForKey(const std::string& key) const {
  const auto v = valueForKey(key);
  if (!v) return 0;
  if (auto i = std::get_if<int64_t>(&v->value)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v->value)) return *d;
  return parseReal(std::get<std::string>(v->value)).value_or(0);
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  const auto v = valueForKey(key);
  if (!v) return {};
  if (auto i = std::get_if<int64_t>(&v->value)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v->value)) return formatReal(*d);
  return std::get<std::string>(v->value);
}

std::string UserDefaults::encode(const std::map<std::string, DefaultsValue>& values) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [key, entry] : values) {
    std::string value;
    if (auto i = std::get_if<int64_t>(&entry.value)) value = std::to_string(*i);
    else if (auto d = std::get_if<double>(&entry.value)) value = formatReal(*d);
    else value = escape(std::get<std::string>(entry.value));
    text += entry.typeCode;
    text += ' ' + escape(key) + ' ' + value + '\n';
  }
  return text;
}

bool UserDefaults::decode(const std::string& text, std::map<std::string, DefaultsValue>& values, std::string& error) {
  const auto lines = split(text, '\n');
  if (lines.empty() || lines[0] != kHeader) {
    error = "not a defaults file (bad header)";
    return false;
  }
  std::map<std::string, DefaultsValue> decoded;
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    if (line.empty()) continue;
    const auto fail = [&](const char* what) {
      error = "defaults line " + std::to_string(n + 1) + ": " + what;
      return false;
    };
    const auto fields = split(line, ' ');
    if (fields.size() != 3 || fields[0].size() != 1) return fail("expected '<type> <key> <value>'");
    const char code = fields[0][0];
    std::string key;
    if (!unescape(fields[1], key)) return fail("bad escape in key");
    DefaultsValue entry{code, int64_t{0}};
    if (kIntegerCodes.find(code) != std::string_view::npos) {
      const auto v = parseInteger(fields[2]);
      if (!v) return fail("bad integer");
      entry.value = static_cast<int64_t>(*v);
    } else if (kRealCodes.find(code) != std::string_view::npos) {
      const auto v = parseReal(fields[2]);
      if (!v) return fail("bad real number");
      entry.value = *v;
    } else if (code == '@') {
      std::string value;
      if (!unescape(fields[2], value)) return fail("bad escape in value");
      entry.value = std::move(value);
    } else {
      return fail("unknown type code");
    }
    decoded[key] = std::move(entry);
  }
  values = std::move(decoded);
  return true;
}

bool UserDefaults::reload(std::string& error) {
  std::string text;
  if (!readFile(path_, text)) {
    error = "cannot read '" + path_ + "'";
    return false;
  }
  std::map<std::string, DefaultsValue> decoded;
  if (!decode(text, decoded, error)) {
    error = "'" + path_ + "': " + error;
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = std::move(decoded);
  return true;
}

bool UserDefaults::synchronize(std::string& error) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text = encode(values_);
  }
  return writeFileAtomically(path_, text, error);
}

bool UserDefaults::synchronize() {
  std::string error;
  if (synchronize(error)) return true;
  systemLog("user defaults: %s", error.c_str());
  return false;
}

}  // namespace hostos
