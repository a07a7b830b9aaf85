#include "Kits/HostOS/Core/FontCollection.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace hostos {
namespace {
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The font configuration, loaded on first use; released with fontconfig's
// own caches when the process ends.
class Configuration {
 public:
  Configuration() : config_(FcInitLoadConfigAndFonts()) {}
  ~Configuration() {
    FcConfigDestroy(config_);
    FcFini();
  }
  FcConfig* get() const { return config_; }

 private:
  FcConfig* config_;
};

FcConfig* configuration() {
  static Configuration configuration;
  return configuration.get();
}

std::string stringOf(const FcPattern* pattern, const char* object, int index = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr) return std::string();
  return reinterpret_cast<const char*>(value);
}

FontDescriptor descriptorOf(const FcPattern* pattern) {
  FontDescriptor descriptor;
  descriptor.name = stringOf(pattern, FC_POSTSCRIPT_NAME);
  descriptor.family = stringOf(pattern, FC_FAMILY);
  descriptor.style = stringOf(pattern, FC_STYLE);
  descriptor.path = stringOf(pattern, FC_FILE);
  int weight = 0, slant = 0;
  const bool hasWeight = FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch;
  const bool hasSlant = FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch;
  descriptor.hasTraits = hasWeight || hasSlant;
  if (hasWeight && weight >= FC_WEIGHT_BOLD) descriptor.symbolicTraits |= kFontTraitBold;
  if (hasSlant && slant != FC_SLANT_ROMAN) descriptor.symbolicTraits |= kFontTraitItalic;
  return descriptor;
}

bool hasFamily(const FcPattern* pattern, const std::string& family) {
  for (int i = 0;; ++i) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, i, &value) != FcResultMatch) return false;
    if (strcasecmp(reinterpret_cast<const char*>(value), family.c_str()) == 0) return true;
  }
}

// Every installed face with the given pattern's properties.
template <class Visit>
void forEachFont(FcPattern* filter, Visit visit) {
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
      FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_FILE, FC_WEIGHT, FC_SLANT, nullptr));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(configuration(), filter, objects.get()));
  if (!fonts) return;
  for (int i = 0; i < fonts->nfont; ++i) visit(fonts->fonts[i]);
}

// A request for a family in a style, with fontconfig's substitutions applied
// (the family's aliases, then the defaults for the language, if any).
Pattern requestPattern(const std::string& family, unsigned symbolicTraits, const char* language) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (language) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                      (symbolicTraits & kFontTraitBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, (symbolicTraits & kFontTraitItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(configuration(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// The face a match stands for, as installed. A match is the request merged
// with the face: a bold request answered by a regular face comes back marked
// bold (to be emboldened when drawn), which is not what the face is.
Pattern installedFaceOf(const FcPattern* match) {
  Pattern filter(FcPatternCreate());
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) FcPatternAddString(filter.get(), FC_FILE, file);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) FcPatternAddInteger(filter.get(), FC_INDEX, index);
  Pattern face;
  forEachFont(filter.get(), [&](const FcPattern* font) {
    if (!face) face.reset(FcPatternDuplicate(font));
  });
  if (!face) face.reset(FcPatternDuplicate(match));
  return face;
}

std::optional<FontDescriptor> installedFamilyFace(const std::string& family, unsigned symbolicTraits) {
  Pattern pattern = requestPattern(family, symbolicTraits, nullptr);
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(configuration(), pattern.get(), &result));
  // fontconfig always substitutes some face: only one of the asked family counts.
  if (!match || !hasFamily(match.get(), family)) return std::nullopt;
  return descriptorOf(installedFaceOf(match.get()).get());
}

// The device's system faces that this system lacks, by the names the
// platform's text code asks for (its fallback names among them), and what
// each covers there: a stand-in must hold every character of the sample,
// or, without a sample, be of the family with the most characters.
struct DeviceFace {
  const char* family;
  const char* language;  // the language fontconfig orders the candidates by; null for none
  const char* sample;    // UTF-8; null: the widest family stands in
};
constexpr DeviceFace kDeviceFaces[] = {
    {"Arial", "en", "Aa"},
    {"Helvetica", "en", "Aa"},
    {"Microsoft Sans Serif", "en", "AaΩЖ"},
    {"Arial Unicode MS", nullptr, nullptr},
    {".LastResort", nullptr, nullptr},
    {"LastResort", nullptr, nullptr},
    {"Hiragino Kaku Gothic ProN", "ja", "あア日本語"},
    {"MS Gothic", "ja", "あア日本語"},
    {"Microsoft YaHei", "zh-cn", "中国汉语"},
    {"Heiti TC", "zh-tw", "中國漢語"},
    {"Gulim", "ko", "한국어"},
    {"AppleGothic", "ko", "한국어"},
    {".Sukhumvit Set UI", "th", "ภาษาไทย"},
    {"Noto Sans Yi", "ii", "ꆈꌠ"},
};

const DeviceFace* deviceFace(const std::string& family) {
  for (const DeviceFace& face : kDeviceFaces)
    if (strcasecmp(face.family, family.c_str()) == 0) return &face;
  return nullptr;
}

bool isOutline(const FcPattern* font) {
  FcBool outline = FcFalse;
  return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

const FcCharSet* charsetOf(const FcPattern* font) {
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch ? charset : nullptr;
}

bool holdsSample(const FcPattern* font, const char* sample) {
  const FcCharSet* charset = charsetOf(font);
  if (!charset) return false;
  const auto* text = reinterpret_cast<const FcChar8*>(sample);
  int length = int(strlen(sample));
  while (length > 0) {
    FcChar32 character = 0;
    const int used = FcUtf8ToUcs4(text, &character, length);
    if (used <= 0 || !FcCharSetHasChar(charset, character)) return false;
    text += used;
    length -= used;
  }
  return true;
}

// The installed face that stands in for a device face: among the outline
// faces in fontconfig's order for the request (the name's own aliases first,
// then the language's preferred families, the style deciding within a
// family), the first that holds the sample, or the first face of the family
// with the most characters.
std::optional<FontDescriptor> standInFor(const DeviceFace& face, unsigned symbolicTraits) {
  Pattern pattern = requestPattern(face.family, symbolicTraits, face.language);
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
      FcFontSort(configuration(), pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;
  // Without a sample: each family's first face in that order, and its most
  // characters over all its faces.
  std::map<std::string, std::pair<const FcPattern*, FcChar32>> families;
  const FcPattern* widest = nullptr;
  FcChar32 mostCharacters = 0;
  for (int i = 0; i < sorted->nfont; ++i) {
    const FcPattern* font = sorted->fonts[i];
    if (!isOutline(font)) continue;
    if (face.sample) {
      if (holdsSample(font, face.sample)) return descriptorOf(font);
      continue;
    }
    const FcCharSet* charset = charsetOf(font);
    auto& family = families.try_emplace(stringOf(font, FC_FAMILY), font, 0).first->second;
    family.second = std::max(family.second, charset ? FcCharSetCount(charset) : 0);
    if (family.second > mostCharacters) {
      widest = family.first;
      mostCharacters = family.second;
    }
  }
  if (!widest) return std::nullopt;
  return descriptorOf(widest);
}

// Stand-ins by device face and traits, each asked of fontconfig once per
// process (a sort over every installed face).
class StandInCache {
 public:
  std::optional<FontDescriptor> find(const DeviceFace& face, unsigned symbolicTraits) {
    const auto key = std::make_pair(&face, symbolicTraits);
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = answers_.find(key);
    if (found == answers_.end()) found = answers_.emplace(key, standInFor(face, symbolicTraits)).first;
    return found->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<const DeviceFace*, unsigned>, std::optional<FontDescriptor>> answers_;
};

StandInCache& standIns() {
  static StandInCache cache;
  return cache;
}
}  // namespace

std::optional<FontDescriptor> matchFontDescriptor(const std::string& family, unsigned symbolicTraits) {
  if (auto installed = installedFamilyFace(family, symbolicTraits)) return installed;
  if (const DeviceFace* face = deviceFace(family)) return standIns().find(*face, symbolicTraits);
  return std::nullopt;
}

std::optional<FontDescriptor> fontDescriptorWithName(const std::string& name) {
  Pattern filter(FcPatternCreate());
  FcPatternAddString(filter.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
  std::optional<FontDescriptor> found;
  forEachFont(filter.get(), [&](const FcPattern* font) {
    if (!found) found = descriptorOf(font);
  });
  return found;
}

std::vector<std::string> fontFamilyNames() {
  Pattern filter(FcPatternCreate());
  std::set<std::string> families;
  forEachFont(filter.get(), [&](const FcPattern* font) {
    const std::string family = stringOf(font, FC_FAMILY);
    if (!family.empty()) families.insert(family);
  });
  return std::vector<std::string>(families.begin(), families.end());
}

std::vector<std::string> fontNamesForFamily(const std::string& family) {
  Pattern filter(FcPatternCreate());
  FcPatternAddString(filter.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  std::set<std::string> names;
  forEachFont(filter.get(), [&](const FcPattern* font) {
    const std::string name = stringOf(font, FC_POSTSCRIPT_NAME);
    if (!name.empty()) names.insert(name);
  });
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace hostos
