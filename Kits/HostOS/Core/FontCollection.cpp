#include "Kits/HostOS/Core/FontCollection.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <set>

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
}  // namespace

std::optional<FontDescriptor> matchFontDescriptor(const std::string& family, unsigned symbolicTraits) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                      (symbolicTraits & kFontTraitBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, (symbolicTraits & kFontTraitItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(configuration(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(configuration(), pattern.get(), &result));
  // fontconfig always substitutes some face: only one of the asked family counts.
  if (!match || !hasFamily(match.get(), family)) return std::nullopt;
  return descriptorOf(match.get());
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
