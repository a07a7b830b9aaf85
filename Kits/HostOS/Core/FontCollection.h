#pragma once
// The system's installed fonts (the font-descriptor service of this
// platform), over fontconfig: a descriptor per face with its unique name,
// family, style, file and symbolic traits; the best face of a family for
// given traits; the family list and each family's faces.
// Thread-safe (each call uses its own fontconfig configuration reference).
#include <optional>
#include <string>
#include <vector>

namespace hostos {

// Symbolic traits bits.
inline constexpr unsigned kFontTraitItalic = 1u << 0;
inline constexpr unsigned kFontTraitBold = 1u << 1;

struct FontDescriptor {
  std::string name;    // unique (PostScript) name
  std::string family;
  std::string style;
  std::string path;    // the font file
  bool hasTraits = false;
  unsigned symbolicTraits = 0;
};

// The face of `family` that best fits the traits, or nothing when the system
// has no such family (the family must match; the traits only choose a face).
// A family of the device's own system faces that this system lacks (its
// Latin, CJK, Korean, Thai, Yi and wide-coverage fallback faces, by the
// names the platform's text code asks for) answers the installed face that
// stands in for it, chosen through fontconfig by the scripts the device's
// face covers; its descriptor names the stand-in's own family. Stand-ins
// are chosen once per process.
std::optional<FontDescriptor> matchFontDescriptor(const std::string& family, unsigned symbolicTraits);
// The face with this unique name, or nothing.
std::optional<FontDescriptor> fontDescriptorWithName(const std::string& name);
// Family names, sorted; and the unique names of one family's faces, sorted.
std::vector<std::string> fontFamilyNames();
std::vector<std::string> fontNamesForFamily(const std::string& family);

}  // namespace hostos
