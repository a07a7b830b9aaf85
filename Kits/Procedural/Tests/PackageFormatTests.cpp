// The kit's package format: what the writer writes the reader reads back,
// and malformed or invalid packages are refused.
#include <gtest/gtest.h>

#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"

namespace ProceduralPackageFormatTest
{
using namespace ProceduralPackage;

// A valid graph that the refusal cases each spoil in one place. They address it by position, so
// the order of inputs and parameters matters: input 0 is the colour, input 1 the size.
Package OnePrototype()
{
    Prototype prototype;
    prototype.name = "Bricks";
    prototype.inputs = {{1, Substance_IType_Float4, "tint", Value::Floats(1, 0.5f, 0, 1)},
                        {2, Substance_IType_Integer2, "$outputsize", Value::Ints(4, 3)}};
    Output output;
    output.uid = 10;
    output.name = "diffuse";
    output.generator = Generator::LinearGradient;
    // Bound to the colour input, which is why turning that input into an image must invalidate the
    // package.
    output.parameters[0] = Bound(1);
    output.parameters[1] = Constant(0, 0, 1, 1);
    output.parameters[2] = Constant(0, 0, 1, 0);
    prototype.outputs = {output};
    return Package{{prototype}};
}

TEST(ProceduralPackageFormat, WrittenPackagesReadBack)
{
    const std::vector<uint8_t> bytes = WritePackage(OnePrototype());
    Package read;
    ASSERT_TRUE(ReadPackage(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.prototypes.size(), 1u);
    const Prototype& prototype = read.prototypes[0];
    EXPECT_EQ(prototype.name, "Bricks");
    ASSERT_EQ(prototype.inputs.size(), 2u);
    EXPECT_EQ(prototype.inputs[1].name, "$outputsize");
    EXPECT_EQ(prototype.inputs[1].defaultValue.Int(1), 3);
    // 0.5 and 1 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(prototype.inputs[0].defaultValue.Float(1), 0.5f);
    ASSERT_EQ(prototype.outputs.size(), 1u);
    EXPECT_EQ(prototype.outputs[0].generator, Generator::LinearGradient);
    EXPECT_EQ(prototype.outputs[0].parameters[0].inputUid, 1u);
    EXPECT_EQ(prototype.outputs[0].parameters[1].constant[2], 1.0f);
}

TEST(ProceduralPackageFormat, MalformedOrInvalidPackagesAreRefused)
{
    struct Case
    {
        const char* what;
        // A plain function pointer suffices, since the lambdas capture nothing.
        void (*spoil)(Package&);
    };
    // The repeated UID gives output 10 the number of input 1, which shows that inputs and outputs
    // share one set of UIDs.
    const Case cases[] = {
        {"repeated UID", [](Package& p) { p.prototypes[0].outputs[0].uid = 1; }},
        {"UID 0", [](Package& p) { p.prototypes[0].inputs[0].uid = 0; }},
        {"unknown input type", [](Package& p) { p.prototypes[0].inputs[0].type = 6; }},
        {"unknown generator", [](Package& p) { p.prototypes[0].outputs[0].generator = Generator(9); }},
        {"parameter bound to nothing", [](Package& p) { p.prototypes[0].outputs[0].parameters[2].inputUid = 77; }},
        {"$outputsize of the wrong type", [](Package& p) { p.prototypes[0].inputs[1].type = Substance_IType_Integer; }},
        {"image bound to a colour", [](Package& p) { p.prototypes[0].inputs[0].type = Substance_IType_Image; }},
        {"image generator without image", [](Package& p) { p.prototypes[0].outputs[0].generator = Generator::Image; }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so one defect cannot hide behind the previous one.
        Package package = OnePrototype();
        c.spoil(package);
        // The writer does not reject the invalid package; the refusal has to come from the reader.
        const std::vector<uint8_t> bytes = WritePackage(package);
        Package read;
        EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), read)) << c.what;
    }
    std::vector<uint8_t> bytes = WritePackage(OnePrototype());
    Package read;
    // Covers no bytes at all, a cut within the first bytes, a cut just before the prototype count
    // at byte 8, and a single missing byte at the end.
    for (size_t cut : {size_t(0), size_t(3), size_t(8), bytes.size() - 1})
        EXPECT_FALSE(ReadPackage(bytes.data(), cut, read)) << "cut at " << cut;
    // The package is complete and valid up to here, so the reader must also insist that nothing
    // follows it.
    bytes.push_back(0);
    EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), read)) << "trailing byte";
    bytes = WritePackage(OnePrototype());
    // Makes the count 0xFFFFFFFF, over four billion prototypes. The reader has to refuse it for
    // lack of bytes, not reserve memory for it.
    for (int i = 8; i < 12; ++i)
        bytes[i] = 0xFF; // a prototype count far beyond the bytes
    EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), read)) << "huge count";
}
} // namespace ProceduralPackageFormatTest
