#pragma once
// Property-list values and their reader (XML or binary form, through
// libplist). Malformed input gives an error text, never a crash. Value types.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hostos {

struct PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<std::string, PlistValue>;
using PlistData = std::vector<uint8_t>;
struct PlistDate {
  double secondsSince1970 = 0;
  bool operator==(const PlistDate&) const = default;
};

struct PlistValue {
  std::variant<std::monostate, bool, int64_t, double, std::string, PlistData, PlistDate, PlistArray, PlistDictionary>
      value;

  bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  const std::string* asString() const { return std::get_if<std::string>(&value); }
  const int64_t* asInteger() const { return std::get_if<int64_t>(&value); }
  const double* asReal() const { return std::get_if<double>(&value); }
  const bool* asBool() const { return std::get_if<bool>(&value); }
  const PlistData* asData() const { return std::get_if<PlistData>(&value); }
  const PlistArray* asArray() const { return std::get_if<PlistArray>(&value); }
  const PlistDictionary* asDictionary() const { return std::get_if<PlistDictionary>(&value); }
  // The value under `key` of a dictionary, or null.
  const PlistValue* find(const std::string& key) const;
};

bool parsePropertyList(std::string_view bytes, PlistValue& result, std::string& error);
bool loadPropertyList(const std::string& path, PlistValue& result, std::string& error);
// The first "<?xml"/"<plist" ... "</plist>" text inside other bytes (a signed
// provisioning profile, for one), or nullopt when there is none.
std::optional<std::string_view> findEmbeddedPropertyList(std::string_view bytes);

}  // namespace hostos
