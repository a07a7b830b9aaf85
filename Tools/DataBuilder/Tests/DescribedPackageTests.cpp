// Procedural-texture packages in the description: a package block gives the
// same bytes as the package built in code, a UInt8[] field takes them, and
// mistakes name their line.
#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks that a package written as description text becomes the same bytes as one put together
// from the package structs. This text and BricksInCode are two forms of one package, so a change
// to either has to be made in the other. The first test compares WritePackage's output with the
// parsed package and then with the UInt8[] field that names it. The second feeds in faulty texts
// and expects the exact message for each.
const char* const kBricks = "package bricks\n"
                            "  prototype Bricks\n"
                            "  input 1 int2 $outputsize 5 4\n"
                            "  input 2 float4 tint 0.5 0.25 1 1\n"
                            "  input 3 image \"base colour\"\n"
                            "  output 10 diffuse checker @2 1,1,1,1 8,4\n"
                            "  output 11 picture image @3\n"
                            "  prototype Plain\n"
                            "  output 20 flat solid 0.5\n"
                            "end\n";

ProceduralPackage::Package BricksInCode()
{
    using namespace ProceduralPackage;
    Prototype bricks{"Bricks", {}, {}};
    // The entries follow the text's order, as the comparison is byte for byte. The image input has
    // an empty value because an image takes no defaults.
    bricks.inputs = {{1, Substance_IType_Integer2, "$outputsize", Value::Ints(5, 4)},
                     {2, Substance_IType_Float4, "tint", Value::Floats(0.5f, 0.25f, 1, 1)},
                     {3, Substance_IType_Image, "base colour", {}}};
    // An output has three parameter slots, and those the text leaves out are empty here. `@2`
    // becomes Bound(2), which names an input by its UID and not by its place in the list; `8,4`
    // becomes one constant of two numbers.
    bricks.outputs = {{10, "diffuse", Generator::Checker, {Bound(2), Constant(1, 1, 1, 1), Constant(8, 4)}},
                      {11, "picture", Generator::Image, {Bound(3), {}, {}}}};
    Prototype plain{"Plain", {}, {{20, "flat", Generator::Solid, {Constant(0.5f), {}, {}}}}};
    return Package{{bricks, plain}};
}
} // namespace

TEST(DescribedPackage, APackageBlockGivesTheBytesOfThePackageBuiltInCode)
{
    DataDescription description;
    std::string error;
    // The package block stands before the file, since a field can only name a package declared
    // above it.
    ASSERT_TRUE(ParseDataDescription(std::string(kBricks) + "file archive\n"
                                                            "object 1 184 SubstanceArchive\n"
                                                            "  string m_Name Bricks\n"
                                                            "  UInt8[] m_PackageData package bricks\n"
                                                            "  align\n"
                                                            "end\n",
                                     description, error))
        << error;
    const std::vector<uint8_t> expected = ProceduralPackage::WritePackage(BricksInCode());
    // The key is the name on the package line, `bricks`, and not the prototype's name `Bricks`.
    EXPECT_EQ(description.packages.at("bricks"), expected);

    // Field 0 is m_Name, so the package data is field 1.
    const DescribedField& field = description.files[0].objects[0].fields[1];
    EXPECT_EQ(field.type, "UInt8[]");
    // The sizes must agree before the loop indexes both lists. Each byte is held as decimal text,
    // so a byte of 255 would be the string "255".
    ASSERT_EQ(field.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(field.values[i], std::to_string(expected[i])) << i;
    std::vector<UInt8> bytes;
    EXPECT_TRUE(BuildDescribedFile(description.files[0], bytes, error)) << error;
}

TEST(DescribedPackage, MistakesNameTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"package p\n  input 1 int x\nend\n", "line 2: 'input' before any prototype line"},
        {"package p\n  prototype P\n  input 1 vec2 x\nend\n",
         "line 3: input needs: UID (1..2^32-1), a type (float, float2, float3, float4, int, int2, int3, int4, image), "
         "a name, then up to four default values"},
        {"package p\n  prototype P\n  input 0 int x\nend\n",
         "line 3: input needs: UID (1..2^32-1), a type (float, float2, float3, float4, int, int2, int3, int4, image), "
         "a name, then up to four default values"},
        {"package p\n  prototype P\n  input 1 int x 1.5\nend\n",
         "line 3: input 'x': defaults are up to four numbers of its type (none for an image)"},
        {"package p\n  prototype P\n  output 1 o swirl\nend\n",
         "line 3: output needs: UID (1..2^32-1), a name, a generator (solid, gradient, checker, noise, image), "
         "then up to three parameters"},
        {"package p\n  prototype P\n  output 1 o solid 1,2,3,4,5\nend\n",
         "line 3: output 'o': parameter '1,2,3,4,5' is neither @<input UID> nor one to four comma-separated numbers"},
        {"package p\n  prototype P\n  frob\nend\n", "line 3: unknown package line 'frob' (prototype, input, output or end)"},
        {"package p\n  prototype P\n  output 1 o solid @7\nend\n",
         "line 4: package 'p': the package is not valid: UIDs must be unique in it, parameters bound to inputs of "
         "their prototype, image inputs bound only as an image output's first parameter, and \"$outputsize\", "
         "\"$randomseed\", \"$time\" of types int2, int, float"},
        {"package p\n  prototype P\n", "package 'p' has no 'end'"},
        {"package p\nend\npackage p\nend\n", "line 3: package 'p' is declared twice"},
        {"file a\nobject 1 184 SubstanceArchive\n  UInt8[] m_PackageData package q\nend\n",
         "line 3: package 'q' is not declared before this line"},
    };
    for (const Case& c : cases)
    {
        DataDescription description;
        std::string error;
        // Parsing alone must refuse these; nothing is built from them.
        EXPECT_FALSE(ParseDataDescription(c.text, description, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
