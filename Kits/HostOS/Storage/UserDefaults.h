#pragma once
// Typed user defaults persisted under the home folder, so that a later
// process reads what an earlier one wrote. Integers keep the type code of
// the number they were stored as ('c' 'C' 'i' 'I' 's' 'S' 'l' 'L' 'q' 'Q');
// reals are 'f' or 'd'; strings are '@'.
//
// The file holds one "<code> <key> <value>" line per entry after a header
// line, keys and values escaped. `synchronize` replaces it atomically (a
// crash mid-write leaves the previous file). A malformed file is reported
// and left alone; the store then starts empty.
//
// Thread-safe: every operation takes the store's lock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace hostos {

struct DefaultsValue {
  char typeCode = 'q';
  std::variant<int64_t, double, std::string> value;

  bool isInteger() const { return std::holds_alternative<int64_t>(value); }
  bool isReal() const { return std::holds_alternative<double>(value); }
  bool isString() const { return std::holds_alternative<std::string>(value); }
  bool operator==(const DefaultsValue&) const = default;
};

class UserDefaults {
 public:
  explicit UserDefaults(std::string path);

  // The store of the main bundle: "<home>/Library/Preferences/<bundle id>".
  static UserDefaults& standard();
  static void resetStandard();  // forget it (tests that boot a new home)

  const std::string& path() const { return path_; }

  void setInteger(const std::string& key, int64_t value, char typeCode = 'q');
  void setReal(const std::string& key, double value, char typeCode = 'd');
  void setString(const std::string& key, const std::string& value);
  void removeObject(const std::string& key);
  std::optional<DefaultsValue> valueForKey(const std::string& key) const;
  // Typed reads: the stored value converted, or 0 / empty when absent.
  int64_t integerForKey(const std::string& key) const;
  double realForKey(const std::string& key) const;
  std::string stringForKey(const std::string& key) const;

  // Reads the file again, replacing the store; false with a message when it is unreadable or malformed.
  bool reload(std::string& error);
  bool synchronize(std::string& error);
  bool synchronize();  // logs the failure

  // Serialised form, and its parser (no side effects).
  static std::string encode(const std::map<std::string, DefaultsValue>& values);
  static bool decode(const std::string& text, std::map<std::string, DefaultsValue>& values, std::string& error);

 private:
  std::string path_;
  mutable std::mutex mutex_;
  std::map<std::string, DefaultsValue> values_;
};

}  // namespace hostos
