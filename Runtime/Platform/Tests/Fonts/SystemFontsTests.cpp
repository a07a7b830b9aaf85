// System fonts over the installed DejaVu faces: family matching, style
// choice, the face list and the fixed fallback names.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Platform/Fonts/SystemFonts.h"

TEST(SystemFonts, AbsentFamilyGivesTheEmptyRecord)
{
    // The font service substitutes some face for any name: only the family decides.
    EXPECT_TRUE(FindSystemFont("No Such Family Kyvex", false, false).IsEmpty());
    EXPECT_TRUE(FindSystemFont("No Such Family Kyvex", true, true).IsEmpty());
}

TEST(SystemFonts, StyleChoosesAFaceOfTheFamily)
{
    const SystemFontInfo bold = FindSystemFont("DejaVu Sans", true, false);
    ASSERT_FALSE(bold.IsEmpty());
    EXPECT_EQ(bold.familyName, "DejaVu Sans");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_NE(bold.path.find("DejaVuSans-Bold"), std::string::npos) << bold.path;
    EXPECT_FALSE(bold.fontName.empty());

    const SystemFontInfo plain = FindSystemFont("dejavu sans", false, false);
    EXPECT_EQ(plain.familyName, "DejaVu Sans");
    EXPECT_FALSE(plain.bold);
    EXPECT_NE(plain.path, bold.path);
}

// A family without a bold face still answers a face of its own, whose record
// tells the truth about its weight rather than echoing the request.
TEST(SystemFonts, BoldOfAFamilyWithoutBoldGivesItsOwnFace)
{
    const SystemFontInfo face = FindSystemFont("DejaVu Math TeX Gyre", true, false);
    ASSERT_FALSE(face.IsEmpty());
    EXPECT_EQ(face.familyName, "DejaVu Math TeX Gyre");
    EXPECT_FALSE(face.fontName.empty());
    EXPECT_NE(face.path.find("DejaVuMathTeXGyre"), std::string::npos) << face.path;
    EXPECT_FALSE(face.bold);
}

TEST(SystemFonts, FaceListHoldsTheInstalledFaces)
{
    const std::vector<SystemFontInfo> fonts = GetSystemFonts();
    bool foundBold = false;
    for (const SystemFontInfo& font : fonts)
    {
        EXPECT_FALSE(font.fontName.empty());
        foundBold |= font.familyName == "DejaVu Sans" && font.bold && !font.path.empty();
    }
    EXPECT_TRUE(foundBold);
}

TEST(SystemFonts, FallbackListIsSevenNamesThenNull)
{
    const char* const* names = GetFallbackFontNames();
    int count = 0;
    while (names[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(names[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(names[6], ".LastResort");
}
