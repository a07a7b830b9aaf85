#include "Kits/HostOS/Core/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>

#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr double kPlistEpochSince1970 = 978307200.0;
constexpr int kMaxDepth = 256;

bool convert(plist_t node, PlistValue& out, int depth, std::string& error) {
  if (depth > kMaxDepth) {
    error = "property list nested too deeply";
    return false;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out.value = b != 0;
      return true;
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out.value = static_cast<int64_t>(v);
      return true;
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      out.value = v;
      return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* text = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING) plist_get_string_val(node, &text);
      else plist_get_key_val(node, &text);
      out.value = std::string(text ? text : "");
      std::free(text);
      return true;
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      out.value = PlistData(bytes, bytes + length);
      std::free(bytes);
      return true;
    }
    case PLIST_DATE: {
      int32_t seconds = 0, micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      out.value = PlistDate{kPlistEpochSince1970 + seconds + micros / 1e6};
      return true;
    }
    case PLIST_ARRAY: {
      PlistArray array;
      const uint32_t count = plist_array_get_size(node);
      array.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        if (!convert(plist_array_get_item(node, i), array[i], depth + 1, error)) return false;
      out.value = std::move(array);
      return true;
    }
    case PLIST_DICT: {
      PlistDictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        PlistValue value;
        const bool ok = convert(item, value, depth + 1, error);
        if (ok) dict[key ? key : ""] = std::move(value);
        std::free(key);
        if (!ok) {
          std::free(it);
          return false;
        }
      }
      std::free(it);
      out.value = std::move(dict);
      return true;
    }
    default:
      error = "property list holds a value of an unsupported type";
      return false;
  }
}

}  // namespace

const PlistValue* PlistValue::find(const std::string& key) const {
  const PlistDictionary* dict = asDictionary();
  if (!dict) return nullptr;
  auto found = dict->find(key);
  return found == dict->end() ? nullptr : &found->second;
}

bool parsePropertyList(std::string_view bytes, PlistValue& result, std::string& error) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
    error = bytes.empty() ? "empty property list" : "property list too large";
    return false;
  }
  const bool binary = bytes.starts_with("bplist00");
  if (!binary && bytes.find("<plist") == std::string_view::npos) {
    error = "not a property list (no <plist> element)";
    return false;
  }
  plist_t root = nullptr;
  if (binary) plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  else plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) {
    error = "malformed property list";
    return false;
  }
  PlistValue value;
  const bool ok = convert(root, value, 0, error);
  plist_free(root);
  if (ok) result = std::move(value);
  return ok;
}

bool loadPropertyList(const std::string& path, PlistValue& result, std::string& error) {
  std::string bytes;
  if (!readFile(path, bytes)) {
    error = "cannot read property list '" + path + "'";
    return false;
  }
  if (!parsePropertyList(bytes, result, error)) {
    error = "'" + path + "': " + error;
    return false;
  }
  return true;
}

std::optional<std::string_view> findEmbeddedPropertyList(std::string_view bytes) {
  size_t start = bytes.find("<?xml");
  const size_t plist = bytes.find("<plist");
  if (plist == std::string_view::npos) return std::nullopt;
  if (start == std::string_view::npos || start > plist) start = plist;
  const std::string_view closing = "</plist>";
  const size_t end = bytes.find(closing, plist);
  if (end == std::string_view::npos) return std::nullopt;
  return bytes.substr(start, end + closing.size() - start);
}

}  // namespace hostos
