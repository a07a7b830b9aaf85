// The font collection's stand-ins for the device's own system faces: each
// device name answers an installed face that holds the scripts the device's
// face covers, in the asked style where its family has it; the
// wide-coverage names answer the family with the most characters.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "Kits/HostOS/Core/FontCollection.h"

namespace hostos {
namespace {

// Deletes a pattern for `unique_ptr`, which skips its deleter for a null pointer, so a query that
// failed needs no special care.
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// What the font file's first face holds, read by fontconfig from the file itself.
Pattern queryFile(const std::string& path) {
  // The query wants a place to store the number of faces in the file. Only face 0 is read, so a
  // collection file is judged by its first face.
  int count = 0;
  return Pattern(FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count));
}

// The character set still belongs to the pattern: fontconfig hands out a pointer without copying,
// so the result is valid only while the caller keeps the pattern alive. A null face or a face
// without a character set gives null.
FcCharSet* charsetOf(const FcPattern* face) {
  FcCharSet* charset = nullptr;
  return face && FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) == FcResultMatch ? charset : nullptr;
}

// Each element of the UTF-32 text is one code point, so there are no surrogates to join. A file
// that cannot be queried answers false.
bool holds(const std::string& path, const std::u32string& text) {
  Pattern face = queryFile(path);
  const FcCharSet* charset = charsetOf(face.get());
  if (!charset) return false;
  for (char32_t character : text)
    if (!FcCharSetHasChar(charset, character)) return false;
  return true;
}

struct DeviceFaceCase {
  const char* name;
  std::u32string text;  // what the device's face draws
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its device name.
void PrintTo(const DeviceFaceCase& c, std::ostream* out) { *out << c.name; }

class DeviceFaceTest : public ::testing::TestWithParam<DeviceFaceCase> {};

TEST_P(DeviceFaceTest, StandsInWithAnInstalledFaceOfItsScripts) {
  const DeviceFaceCase& c = GetParam();
  for (unsigned traits : {0u, kFontTraitBold}) {
    const auto face = matchFontDescriptor(c.name, traits);
    ASSERT_TRUE(face) << traits;
    EXPECT_NE(face->family, c.name);  // an installed family, named as it is
    EXPECT_FALSE(face->name.empty());
    // Coverage is read from the font file itself, independently of what the collection says about
    // the face.
    EXPECT_TRUE(holds(face->path, c.text)) << face->family << " at " << face->path;
  }
}

// "MS Gothic" appears in two spellings, so the lookup has to ignore case for both cases to pass.
INSTANTIATE_TEST_SUITE_P(
    FallbackNames, DeviceFaceTest,
    ::testing::Values(DeviceFaceCase{"Arial", U"Kyvex"}, DeviceFaceCase{"Helvetica", U"Kyvex"},
                      DeviceFaceCase{"Microsoft Sans Serif", U"KyvexΩЖ"},
                      DeviceFaceCase{"Hiragino Kaku Gothic ProN", U"日本の味"}, DeviceFaceCase{"MS Gothic", U"味噌汁"},
                      DeviceFaceCase{"ms gothic", U"カタカナ"}, DeviceFaceCase{"Microsoft YaHei", U"简体中文"},
                      DeviceFaceCase{"Heiti TC", U"繁體中文"}, DeviceFaceCase{"Gulim", U"한국어"},
                      DeviceFaceCase{"AppleGothic", U"안녕하세요"}, DeviceFaceCase{".Sukhumvit Set UI", U"ภาษาไทย"},
                      DeviceFaceCase{"Noto Sans Yi", U"ꆈꌠ"}, DeviceFaceCase{"Arial Unicode MS", U"日本"},
                      DeviceFaceCase{"LastResort", U"中文"}));

TEST(FontCollectionTest, StandInTakesTheAskedStyleWhereItsFamilyHasIt) {
  const auto regular = matchFontDescriptor(".Sukhumvit Set UI", 0);
  const auto bold = matchFontDescriptor(".Sukhumvit Set UI", kFontTraitBold);
  ASSERT_TRUE(regular && bold);
  EXPECT_EQ(regular->family, bold->family);
  EXPECT_FALSE(regular->symbolicTraits & kFontTraitBold);
  EXPECT_TRUE(bold->symbolicTraits & kFontTraitBold);
  // Different files prove that bold is a face of its own and not the regular file under a bold
  // flag.
  EXPECT_NE(regular->path, bold->path);
}

TEST(FontCollectionTest, WideCoverageNamesAnswerTheFamilyWithTheMostCharacters) {
  const auto widest = matchFontDescriptor("Arial Unicode MS", 0);
  ASSERT_TRUE(widest);
  for (const char* name : {".LastResort", "LastResort"}) {
    const auto face = matchFontDescriptor(name, 0);
    ASSERT_TRUE(face) << name;
    EXPECT_EQ(face->family, widest->family) << name;
  }
  // Kept in a named variable because the character set counted below is borrowed from it.
  Pattern widestFile = queryFile(widest->path);
  ASSERT_NE(charsetOf(widestFile.get()), nullptr);
  const FcChar32 most = FcCharSetCount(charsetOf(widestFile.get()));
  // Compares the plain face of each listed family with the widest one. A tie passes, since only a
  // larger count would contradict the choice.
  for (const std::string& family : fontFamilyNames()) {
    const auto face = matchFontDescriptor(family, 0);
    ASSERT_TRUE(face) << family;
    Pattern file = queryFile(face->path);
    const FcCharSet* charset = charsetOf(file.get());
    ASSERT_NE(charset, nullptr) << family;
    EXPECT_LE(FcCharSetCount(charset), most) << family;
  }
}

TEST(FontCollectionTest, InstalledFamiliesAnswerThemselvesAndOtherNamesNothing) {
  const auto installed = matchFontDescriptor("DejaVu Sans", 0);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->family, "DejaVu Sans");
  // An unknown or empty name must give nothing, although fontconfig's own matching would offer its
  // nearest font for any name.
  EXPECT_FALSE(matchFontDescriptor("Hiragino Mincho Kyvex", 0));
  EXPECT_FALSE(matchFontDescriptor("", 0));
}

}  // namespace
}  // namespace hostos
