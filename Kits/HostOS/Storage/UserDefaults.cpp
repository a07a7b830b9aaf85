#include "Kits/HostOS/Storage/UserDefaults.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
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

// "%.17g" reads back exactly; not-a-number is written "nan" whatever its sign.
std::string formatReal(double value) { return std::isnan(value) ? "nan" : formatString("%.17g", value); }

std::optional<double> parseStoredReal(std::string_view text) {
  if (text == "nan" || text == "-nan") return std::numeric_limits<double>::quiet_NaN();
  return parseReal(text);
}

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

void UserDefaults::forgetUnreadable(const std::string& key) {
  std::erase_if(unreadable_, [&](const UnreadableLine& line) { return line.key == key; });
}

void UserDefaults::setInteger(const std::string& key, int64_t value, char typeCode) {
  if (kIntegerCodes.find(typeCode) == std::string_view::npos) typeCode = 'q';
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = DefaultsValue{typeCode, value};
  forgetUnreadable(key);
}

void UserDefaults::setReal(const std::string& key, double value, char typeCode) {
  if (kRealCodes.find(typeCode) == std::string_view::npos) typeCode = 'd';
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = DefaultsValue{typeCode, value};
  forgetUnreadable(key);
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = DefaultsValue{'@', value};
  forgetUnreadable(key);
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(key);
  forgetUnreadable(key);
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
  return parseStoredReal(std::get<std::string>(v->value)).value_or(0);
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  const auto v = valueForKey(key);
  if (!v) return {};
  if (auto i = std::get_if<int64_t>(&v->value)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v->value)) return formatReal(*d);
  return std::get<std::string>(v->value);
}

std::string UserDefaults::encode(const std::map<std::string, DefaultsValue>& values,
                                 const std::vector<UnreadableLine>& unreadable) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [key, entry] : values) {
    std::string value;
    if (auto i = std::get_if<int64_t>(&entry.value)) value = std::to_string(*i);
    else if (auto d = std::get_if<double>(&entry.value)) value = formatReal(*d);
    else value = escape(std::get<std::string>(entry.value));
    text += entry.typeCode;
    text += ' ' + escape(key) + ' ' + value + '\n';
  }
  for (const UnreadableLine& line : unreadable) text += line.text + '\n';
  return text;
}

namespace {
// One "<code> <key> <value>" line into `key` and `entry`; the reason when it
// is no entry (`key` is set as soon as the key reads).
const char* decodeEntry(std::string_view line, std::optional<std::string>& key, DefaultsValue& entry) {
  const auto fields = split(line, ' ');
  if (fields.size() != 3 || fields[0].size() != 1) return "expected '<type> <key> <value>'";
  const char code = fields[0][0];
  std::string decodedKey;
  if (!unescape(fields[1], decodedKey)) return "bad escape in key";
  key = decodedKey;
  entry = DefaultsValue{code, int64_t{0}};
  if (kIntegerCodes.find(code) != std::string_view::npos) {
    const auto v = parseInteger(fields[2]);
    if (!v) return "bad integer";
    entry.value = static_cast<int64_t>(*v);
  } else if (kRealCodes.find(code) != std::string_view::npos) {
    const auto v = parseStoredReal(fields[2]);
    if (!v) return "bad real number";
    entry.value = *v;
  } else if (code == '@') {
    std::string value;
    if (!unescape(fields[2], value)) return "bad escape in value";
    entry.value = std::move(value);
  } else {
    return "unknown type code";
  }
  return nullptr;
}
}  // namespace

bool UserDefaults::decode(const std::string& text, std::map<std::string, DefaultsValue>& values,
                          std::vector<UnreadableLine>& unreadable, std::string& error) {
  values.clear();
  unreadable.clear();
  error.clear();
  // A file written by hand may start with an editor's UTF-8 byte order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view body = std::string_view(text).starts_with(kByteOrderMark)
                                    ? std::string_view(text).substr(kByteOrderMark.size())
                                    : std::string_view(text);
  const auto lines = split(body, '\n');
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || (n == 0 && line == kHeader)) continue;
    std::optional<std::string> key;
    DefaultsValue entry;
    const char* problem = decodeEntry(line, key, entry);
    if (problem) {
      // A first line that is neither the header nor an entry is no file of ours.
      if (n == 0) {
        key.reset();
        problem = "not a defaults file header";
      }
      error += (error.empty() ? "" : "; ") + std::string("line ") + std::to_string(n + 1) + ": " + problem;
      unreadable.push_back({key, std::string(lines[n])});
      continue;
    }
    values[*key] = std::move(entry);
  }
  return unreadable.empty();
}

bool UserDefaults::reload(std::string& error) {
  std::string text;
  if (!readFile(path_, text)) {
    error = "cannot read '" + path_ + "'";
    return false;
  }
  std::map<std::string, DefaultsValue> decoded;
  std::vector<UnreadableLine> unreadable;
  const bool complete = decode(text, decoded, unreadable, error);
  if (!complete) error = "'" + path_ + "': kept as they are, unread: " + error;
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = std::move(decoded);
  unreadable_ = std::move(unreadable);
  return complete;
}

bool UserDefaults::synchronize(std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  return writeFileAtomically(path_, encode(values_, unreadable_), error);
}

bool UserDefaults::synchronize() {
  std::string error;
  if (synchronize(error)) return true;
  systemLog("user defaults: %s", error.c_str());
  return false;
}

}  // namespace hostos
