#pragma once
// Typed user defaults persisted under the home folder, so that a later
// process reads what an earlier one wrote. Integers keep the type code of
// the number they were stored as ('c' 'C' 'i' 'I' 's' 'S' 'l' 'L' 'q' 'Q');
// reals are 'f' or 'd'; strings are '@'.
//
// The file holds one "<code> <key> <value>" line per entry after a header
// line (which a file written by hand may leave out; a leading UTF-8 byte
// order mark is skipped), keys and values escaped; reals are written so that they read back
// exactly ("nan" and "inf" included). `synchronize` replaces it atomically
// (a crash mid-write leaves the previous file). Reading keeps every line
// that parses and logs the others; those are written back as they were
// (until the caller sets or removes their key), so the file never loses
// what it held. Line ends may be LF or CRLF.
//
// Thread-safe: every operation takes the store's lock, `synchronize` for
// the whole write.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

  // Reads the file again, replacing the store; false with a message when it
  // cannot be read or some lines could not be (the others are taken).
  bool reload(std::string& error);
  bool synchronize(std::string& error);
  bool synchronize();  // logs the failure

  // A line that could not be read, kept as it was; its key when that much was readable.
  struct UnreadableLine {
    std::optional<std::string> key;
    std::string text;
    bool operator==(const UnreadableLine&) const = default;
  };

  // Serialised form, and its parser (no side effects). `decode` fills
  // `values` with every line that parses and `unreadable` with the others,
  // and answers false (naming the lines in `error`) when there were any.
  static std::string encode(const std::map<std::string, DefaultsValue>& values,
                            const std::vector<UnreadableLine>& unreadable = {});
  static bool decode(const std::string& text, std::map<std::string, DefaultsValue>& values,
                     std::vector<UnreadableLine>& unreadable, std::string& error);

 private:
  void forgetUnreadable(const std::string& key);  // the caller holds the lock

  std::string path_;
  mutable std::mutex mutex_;
  std::map<std::string, DefaultsValue> values_;
  std::vector<UnreadableLine> unreadable_;
};

}  // namespace hostos
