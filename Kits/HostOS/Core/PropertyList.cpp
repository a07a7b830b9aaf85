#include "Kits/HostOS/Core/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iterator>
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

// The text forms of the XML scalars that the reader does not check itself:
// it reads a malformed integer, date or data element as some value (0, the
// epoch, the part it could decode) instead of refusing it.
bool isDigits(std::string_view text, bool hex) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
    return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
  });
}

// Decimal or "0x" hexadecimal, optionally signed, within 64-bit signed range.
// Decimals with a leading zero are refused: the reader takes them for octal.
bool isXmlInteger(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  if (!isDigits(text, hex) || (!hex && text.size() > 1 && text[0] == '0')) return false;
  uint64_t magnitude = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
  return status == std::errc() && magnitude <= uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
}

// "YYYY-MM-DDTHH:MM:SSZ", a real day and time, within what the reader can
// hold (a signed 32-bit count of seconds around 2001-01-01).
bool isXmlDate(std::string_view text) {
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return false;
  int field[6];
  const size_t starts[6] = {0, 5, 8, 11, 14, 17}, widths[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    const std::string_view digits = text.substr(starts[i], widths[i]);
    if (!isDigits(digits, false)) return false;
    std::from_chars(digits.data(), digits.data() + digits.size(), field[i]);
  }
  const int year = field[0], month = field[1], day = field[2];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || field[3] > 23 || field[4] > 59 ||
      field[5] > 59)
    return false;
  // Within -2^31 and 2^31 - 1 seconds of 2001-01-01.
  return text >= "1932-12-13T20:45:52Z" && text <= "2069-01-19T03:14:07Z";
}

// Base64: its alphabet, line breaks and spaces, and at most two '=' at the end.
bool isXmlData(std::string_view text) {
  size_t symbols = 0, padding = 0;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding != 0 || !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) return false;
    ++symbols;
  }
  return padding <= 2 && (symbols + padding) % 4 != 1 && (padding == 0 || (symbols + padding) % 4 == 0);
}

// Walks the XML text's elements (skipping comments, CDATA and declarations)
// and checks the content of every integer, date and data element.
bool checkXmlScalars(std::string_view xml, std::string& error) {
  struct Kind {
    std::string_view name;
    bool (*valid)(std::string_view);
  };
  static const Kind kinds[] = {{"integer", isXmlInteger}, {"date", isXmlDate}, {"data", isXmlData}};
  size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = xml.substr(at);
    if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[")) {
      const std::string_view close = rest[2] == '-' ? "-->" : "]]>";
      const size_t end = xml.find(close, at);
      if (end == std::string_view::npos) return true;  // the reader refuses the unclosed section
      at = end + close.size();
      continue;
    }
    const size_t tagEnd = xml.find('>', at);
    if (tagEnd == std::string_view::npos) return true;
    const std::string_view tag = xml.substr(at + 1, tagEnd - at - 1);
    at = tagEnd + 1;
    const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    const Kind* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return k.name == name; });
    if (kind == std::end(kinds)) continue;
    std::string_view content;
    if (!tag.ends_with('/')) {
      const size_t close = xml.find("</", at);
      if (close == std::string_view::npos) return true;
      content = xml.substr(at, close - at);
      at = close;
    }
    content = trim(content);
    if (kind->valid(content)) continue;
    const size_t shown = 40;
    error = "property list holds a malformed " + std::string(kind->name) + ": '" +
            std::string(content.substr(0, shown)) + (content.size() > shown ? "...'" : "'");
    return false;
  }
  return true;
}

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
  if (!binary && !checkXmlScalars(bytes, error)) return false;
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
