#include "Kits/HostOS/Core/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr double kPlistEpochSince1970 = 978307200.0;
constexpr int kMaxDepth = 256;

// What one binary property list may expand to. Objects of the binary form
// are referenced, not nested, so a few bytes can name one object millions of
// times; every reference becomes a copy when the list is read.
constexpr uint64_t kMaxExpandedObjects = uint64_t(1) << 20;
constexpr uint64_t kMaxExpandedBytes = uint64_t(64) << 20;

// The object graph of a binary property list ("bplist00"), read just far
// enough to count what reading it would expand to. What it cannot make out
// it leaves to the real reader, which refuses malformed lists itself.
class BinaryPlistGraph {
 public:
  explicit BinaryPlistGraph(std::string_view bytes) : bytes_(bytes) {}

  // False (with `error`) when the list expands beyond the budget or loops.
  bool checkBudget(std::string& error) {
    if (!readTrailer()) return true;
    std::vector<uint64_t> objects(objectCount_, 0), payload(objectCount_, 0);
    enum : uint8_t { kUnvisited, kVisiting, kDone };
    std::vector<uint8_t> state(objectCount_, kUnvisited);
    struct Step {
      uint64_t object;
      std::vector<uint64_t> children;
      size_t next;
    };
    std::vector<Step> stack;
    const auto enter = [&](uint64_t object) {
      state[object] = kVisiting;
      Step step{object, {}, 0};
      payload[object] = readObject(object, step.children);
      stack.push_back(std::move(step));
    };
    enter(topObject_);
    while (!stack.empty()) {
      Step& top = stack.back();
      if (top.next < top.children.size()) {
        const uint64_t child = top.children[top.next++];
        if (state[child] == kVisiting) {
          error = "property list refers to itself";
          return false;
        }
        if (state[child] == kUnvisited) enter(child);
        continue;
      }
      uint64_t count = 1, size = payload[top.object];
      for (uint64_t child : top.children) {
        count = std::min(count + objects[child], kMaxExpandedObjects + 1);
        size = std::min(size + payload[child], kMaxExpandedBytes + 1);
      }
      objects[top.object] = count;
      payload[top.object] = size;
      state[top.object] = kDone;
      stack.pop_back();
      if (count > kMaxExpandedObjects || size > kMaxExpandedBytes) {
        error = "property list expands beyond its budget (over " + std::to_string(kMaxExpandedObjects) + " objects or " +
                std::to_string(kMaxExpandedBytes) + " bytes)";
        return false;
      }
    }
    return true;
  }

 private:
  uint64_t bigEndian(size_t at, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<uint8_t>(bytes_[at + i]);
    return value;
  }

  bool readTrailer() {
    if (bytes_.size() < 8 + 32) return false;
    const size_t trailer = bytes_.size() - 32;
    offsetSize_ = static_cast<uint8_t>(bytes_[trailer + 6]);
    refSize_ = static_cast<uint8_t>(bytes_[trailer + 7]);
    objectCount_ = bigEndian(trailer + 8, 8);
    topObject_ = bigEndian(trailer + 16, 8);
    tableOffset_ = bigEndian(trailer + 24, 8);
    return offsetSize_ >= 1 && offsetSize_ <= 8 && refSize_ >= 1 && refSize_ <= 8 && objectCount_ > 0 &&
           topObject_ < objectCount_ && tableOffset_ < trailer && objectCount_ <= (trailer - tableOffset_) / offsetSize_;
  }

  // The object's own bytes; its references go to `children` (those that
  // name an object of the list).
  uint64_t readObject(uint64_t object, std::vector<uint64_t>& children) const {
    const uint64_t at = bigEndian(tableOffset_ + object * offsetSize_, offsetSize_);
    if (at >= tableOffset_) return 0;
    const uint8_t marker = static_cast<uint8_t>(bytes_[at]);
    uint64_t count = marker & 0x0F;
    uint64_t body = at + 1;
    if (count == 0x0F) {  // the count follows as an integer object
      if (body >= tableOffset_) return 0;
      const size_t width = size_t(1) << std::min(bytes_[body] & 0x0F, 3);
      if (body + 1 + width > tableOffset_) return 0;
      count = bigEndian(body + 1, width);
      body += 1 + width;
    }
    switch (marker >> 4) {
      case 0x4: return count;      // data
      case 0x5: return count;      // ASCII string
      case 0x6: return count * 2;  // UTF-16 string
      case 0xA:                    // array
      case 0xC:                    // set
      case 0xD: {                  // dictionary: keys, then values
        const uint64_t refs = (marker >> 4) == 0xD ? count * 2 : count;
        if (refs > (tableOffset_ - body) / refSize_) return 0;
        for (uint64_t i = 0; i < refs; ++i) {
          const uint64_t child = bigEndian(body + i * refSize_, refSize_);
          if (child < objectCount_) children.push_back(child);
        }
        return 0;
      }
      default: return 8;  // a number, date, boolean or the like
    }
  }

  std::string_view bytes_;
  uint8_t offsetSize_ = 0, refSize_ = 0;
  uint64_t objectCount_ = 0, topObject_ = 0, tableOffset_ = 0;
};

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
  if (binary && !BinaryPlistGraph(bytes).checkBudget(error)) return false;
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
