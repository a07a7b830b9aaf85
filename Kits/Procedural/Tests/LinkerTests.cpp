// The kit's linker: repeated pushes rename UIDs and report each rename,
// shuffled outputs, link-time constants, the selection, opening a link with
// size 0, and the linker's error codes.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "Kits/Procedural/Tests/KitSession.h"

namespace ProceduralLinkerTest
{
using namespace ProceduralKitTest;

using Rename = std::tuple<unsigned int, unsigned int, unsigned int>; // kind, old, new
// Global because the callback is a plain function that receives no user pointer. It outlives each
// test, so the fixture empties it.
std::vector<Rename> g_Renames;

void RecordRename(SubstanceLinkerHandle*, unsigned int kind, unsigned int previous, unsigned int renamed)
{
    g_Renames.emplace_back(kind, previous, renamed);
}

// Two prototypes: "Tiles" (size 8 x 4, a tint, a solid and a second solid
// for alpha) and "Grain" (a seed and a noise).
Package TwoPrototypes()
{
    Prototype tiles;
    tiles.name = "Tiles";
    // Sizes are stored as powers of two: (3, 2) means 2^3 x 2^2, that is 8 x 4.
    tiles.inputs = {MakeInput(1, Substance_IType_Integer2, "$outputsize", Value::Ints(3, 2)),
                    MakeInput(2, Substance_IType_Float4, "tint", Value::Floats(0.2f, 0.4f, 0.6f, 1))};
    // Output 10 follows input 2, while 12 is constant. The listing order 10, 12, then 11 from the
    // second prototype is the order the selection test expects from a link.
    tiles.outputs = {MakeOutput(10, Generator::Solid, Bound(2)),
                     MakeOutput(12, Generator::Solid, Constant(0.8f, 0.1f, 0.3f, 0.25f))};
    Prototype grain;
    grain.name = "Grain";
    grain.inputs = {MakeInput(3, Substance_IType_Integer, "$randomseed", Value::Ints(7))};
    grain.outputs = {MakeOutput(11, Generator::ValueNoise, Constant(0, 0, 0, 1), Constant(1, 1, 1, 1), Constant(2))};
    return Package{{tiles, grain}};
}

class ProceduralLinker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops renames recorded by an earlier test in the same process.
        g_Renames.clear();
        // The session's linker handle already exists here; the callback is set on its context and
        // still reports that handle's pushes.
        session.SetCollisionCallback(RecordRename);
    }
    KitSession session;
};

TEST_F(ProceduralLinker, ASecondPushRenamesEveryUidAndReportsEachRename)
{
    session.Push(TwoPrototypes());
    // The first push finds no UID in use, so it keeps its own numbers and later lines can address
    // 10 and 2 directly.
    EXPECT_TRUE(g_Renames.empty());
    session.Push(TwoPrototypes());

    // A multiset ignores the order of the reports but still fails when one UID is reported twice.
    const std::multiset<std::pair<unsigned int, unsigned int>> expected = {
        {Substance_Linker_UIDCollision_Input, 1}, {Substance_Linker_UIDCollision_Input, 2},
        {Substance_Linker_UIDCollision_Input, 3}, {Substance_Linker_UIDCollision_Output, 10},
        {Substance_Linker_UIDCollision_Output, 11}, {Substance_Linker_UIDCollision_Output, 12}};
    std::multiset<std::pair<unsigned int, unsigned int>> reported;
    std::set<unsigned int> fresh;
    for (const auto& [kind, previous, renamed] : g_Renames)
    {
        reported.emplace(kind, previous);
        fresh.insert(renamed);
    }
    EXPECT_EQ(reported, expected);
    // Six distinct values prove that the new UIDs do not collide with one another; the loop below
    // proves that they avoid the originals and 0.
    EXPECT_EQ(fresh.size(), 6u) << "every new UID differs";
    for (unsigned int uid : {0u, 1u, 2u, 3u, 10u, 11u, 12u})
        EXPECT_EQ(fresh.count(uid), 0u) << uid;

    // Both instances live side by side in one handle, under their own UIDs.
    session.Open();
    EXPECT_EQ(session.Inputs().size(), 6u);
    EXPECT_EQ(session.Outputs().size(), 6u);
    // Looks up by old UID alone, which is unambiguous because input UIDs (1 to 3) and output UIDs
    // (10 to 12) do not overlap. Gives 0 when nothing was renamed.
    auto renamedOf = [&](unsigned int previous) {
        for (const auto& [kind, old, renamed] : g_Renames)
            if (old == previous)
                return renamed;
        return 0u;
    };
    const float red[4] = {1, 0, 0, 1};
    // Changes the tint of the second instance only. The two checks below then show that its output
    // is bound to its own renamed input: had the binding kept UID 2, the red would not appear
    // there.
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0, session.InputIndex(renamedOf(2)), Substance_IType_Float4, red,
                                      nullptr),
              0u);
    // Reads just the first pixel: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    EXPECT_EQ(session.Compute(10, 4), (std::vector<uint8_t>{51, 102, 153, 255})) << "first instance keeps its tint";
    EXPECT_EQ(session.Compute(renamedOf(10), 4), (std::vector<uint8_t>{255, 0, 0, 255}));

    // A third push renames again, away from both earlier sets.
    g_Renames.clear();
    session.Push(TwoPrototypes());
    EXPECT_EQ(g_Renames.size(), 6u);
    for (const auto& [kind, previous, renamed] : g_Renames)
        EXPECT_EQ(fresh.count(renamed), 0u);
}

// The counterpart of the rename test: UID 20 is unused, so a second push alone must not trigger
// renaming.
TEST_F(ProceduralLinker, PackagesWithDistinctUidsAreNotRenamed)
{
    session.Push(TwoPrototypes());
    Prototype other;
    other.name = "Other";
    other.outputs = {MakeOutput(20, Generator::Solid, Constant(1, 1, 1, 1))};
    session.Push(Package{{other}});
    EXPECT_TRUE(g_Renames.empty());
}

TEST_F(ProceduralLinker, ShuffledOutputsTakeChannelsThroughTheirLevels)
{
    session.Push(TwoPrototypes());
    // Colour (0.2, 0.4, 0.6, 1) from output 10, alpha source (0.8, 0.1,
    // 0.3, 0.25) from output 12; entries in A, R, G, B order.
    struct Case
    {
        const char* what;
        int useLevels;
        int alphaChannel;
        std::vector<uint8_t> expected;
    };
    // The alpha source's red is 0.8, or 204, and its alpha is 0.25, or 64. Inverted they become 51
    // and 191; with levels off, 204 passes unchanged although the entry still holds the inverting
    // levels.
    const Case cases[] = {
        {"inverted greyscale alpha", 1, 0, {255 - 204, 51, 102, 153}},
        {"levels unused", 0, 0, {204, 51, 102, 153}},
        {"inverted alpha channel", 1, 3, {255 - 64, 51, 102, 153}},
    };
    for (const Case& c : cases)
    {
        SubstanceLinkerShuffle shuffle{};
        // Entry 0 feeds alpha. Its levels run from 1 to 0, so a value v becomes 1 - v.
        shuffle.channels[0] = {12, c.alphaChannel, 1, 0};
        for (int i = 1; i < 4; ++i)
            shuffle.channels[i] = {10, i - 1, 0, 1};
        shuffle.useLevels = c.useLevels;
        unsigned int uid = 0;
        // Each round adds one more output to the same linker, so the link has to be repeated
        // before the new UID can be computed.
        ASSERT_EQ(substanceLinkerHandleAddShuffledOutput(session.linker, &uid, Substance_PF_RGBA, 1,
                                                         Substance_Linker_Layout_Bytes, &shuffle),
                  0u);
        EXPECT_EQ(std::set<unsigned int>({1, 2, 3, 10, 11, 12}).count(uid), 0u);
        session.Open();
        // One level of 8 x 4 pixels with 4 bytes each, 128 bytes.
        const std::vector<uint8_t> pixels = session.Compute(uid, 8 * 4 * 4);
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), c.expected) << c.what;
        // The image is flat, so the last pixel must equal the first; this catches an image that is
        // filled only in part.
        EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), c.expected) << c.what;
    }
}

TEST_F(ProceduralLinker, ConstantInputsAreFixedInTheBinaryAndHidden)
{
    session.Push(TwoPrototypes());
    // A constant is passed as four ints whatever the input's type. The size reads the first two:
    // 2^4 x 2^1 is 16 x 2.
    const int size[4] = {4, 1, 0, 0};
    const int tint[4] = {1, 0, 0, 1};
    // Constants are set on the linker by UID and must be in place before Open, since they go into
    // the linked binary.
    ASSERT_EQ(substanceLinkerHandleSetConstantInput(session.linker, 1, size), 0u);
    ASSERT_EQ(substanceLinkerHandleSetConstantInput(session.linker, 2, tint), 0u);
    session.Open();
    const auto inputs = session.Inputs();
    // Of the three inputs, the two fixed ones are no longer described, so the remaining one moves
    // to index 0.
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].second, "$randomseed");

    SubstanceOutputDesc desc;
    ASSERT_EQ(substanceHandleDescribeOutput(session.handle, 0, &desc), 0u);
    EXPECT_EQ(desc.outputId, 10u);
    // The size is known before anything is computed, straight from the constant; the texture taken
    // below must agree with it.
    EXPECT_EQ(desc.level0Width, 16u);
    EXPECT_EQ(desc.level0Height, 2u);
    SubstanceTexture taken;
    const std::vector<uint8_t> pixels = session.Compute(10, 16 * 2 * 4, &taken);
    EXPECT_EQ(taken.level0Width, 16);
    EXPECT_EQ(taken.level0Height, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), (std::vector<uint8_t>{255, 0, 0, 255}))
        << "int constants become floats for a float input";
}

TEST_F(ProceduralLinker, TheSelectionChoosesTheLinkedOutputs)
{
    session.Push(TwoPrototypes());
    SubstanceLinkerShuffle shuffle{};
    // Copies the four channels of output 11 unchanged, which makes 11 the only source of the
    // shuffled output.
    for (int i = 0; i < 4; ++i)
        shuffle.channels[i] = {11, i, 0, 1};
    unsigned int shuffled = 0;
    ASSERT_EQ(substanceLinkerHandleAddShuffledOutput(session.linker, &shuffled, Substance_PF_PVRTC4, 0,
                                                     Substance_Linker_Layout_Bytes, &shuffle),
              0u);
    session.Open();
    // Package outputs come first, in prototype order, followed by the shuffled one.
    EXPECT_EQ(session.Outputs(), (std::vector<uint32_t>{10, 12, 11, shuffled})) << "nothing selected: everything";

    // The shuffled UID is selected twice on purpose: a repeat must add no second entry, and the
    // outputs follow the order of first selection, not package order.
    for (unsigned int uid : {shuffled, 12u, shuffled})
        ASSERT_EQ(substanceLinkerHandleSelectOutputs(session.linker, Substance_Linker_Select_Select, uid), 0u);
    session.Open();
    EXPECT_EQ(session.Outputs(), (std::vector<uint32_t>{shuffled, 12}));
    SubstanceOutputDesc desc;
    ASSERT_EQ(substanceHandleDescribeOutput(session.handle, 0, &desc), 0u);
    EXPECT_EQ(desc.pixelFormat, Substance_PF_PVRTC4);
    // A count of 0 is the value passed when the output was added, reported back as it was given.
    EXPECT_EQ(desc.mipmapCount, 0u);

    ASSERT_EQ(substanceLinkerHandleSelectOutputs(session.linker, Substance_Linker_Select_UnselectAll, 0), 0u);
    session.Open();
    // An emptied selection behaves like one never made: all three package outputs and the shuffled
    // one return.
    EXPECT_EQ(session.Outputs().size(), 4u);

    // Selecting only the source shows that its shuffled output is linked along with it, while 10
    // and 12 stay out.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(session.linker, Substance_Linker_Select_UnselectAll, 0), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(session.linker, Substance_Linker_Select_Select, 11), 0u);
    session.Open();
    EXPECT_EQ(session.Outputs(), (std::vector<uint32_t>{11, shuffled})) << "a source brings its shuffled outputs";
    // PVRTC 4 bpp stores at least 8 x 8 pixels, so the 8 x 4 level takes 2 x 2 blocks of 8 bytes,
    // 32 in all. Compute returns either the requested length or nothing, so this check shows that
    // a buffer arrived.
    EXPECT_EQ(session.Compute(shuffled, 32).size(), 32u) << "queued and computed by its own UID";
}

TEST_F(ProceduralLinker, AHandleOpenedWithSizeZeroReadsTheSizeFromTheBinary)
{
    session.Push(TwoPrototypes());
    session.Open();
    SubstanceHandle* kept = nullptr;
    // Opens a second handle on the same engine and bytes, so both can be described side by side.
    ASSERT_EQ(substanceHandleInit(&kept, session.engine, session.binary.data(), 0, nullptr), 0u);
    SubstanceOutputDesc a, b;
    for (unsigned int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(substanceHandleDescribeOutput(kept, i, &a), 0u);
        ASSERT_EQ(substanceHandleDescribeOutput(session.handle, i, &b), 0u);
        EXPECT_EQ(a.outputId, b.outputId);
    }
    // Index 3 is one past the three outputs; the index loops in the session rely on this non-zero
    // status to stop.
    EXPECT_EQ(substanceHandleDescribeOutput(kept, 3, &a), Substance_Error_IndexOutOfRange);
    EXPECT_EQ(substanceHandleDestroy(kept), 0u);

    SubstanceHandle* refused = nullptr;
    // One byte less than the real length must be refused even though the bytes themselves are
    // intact.
    EXPECT_EQ(substanceHandleInit(&refused, session.engine, session.binary.data(), session.binarySize - 1, nullptr),
              Substance_Error_BadLinkedBinary);
    // The extra word leaves room for the 4-byte shift. The copy then starts 4 bytes past an 8-byte
    // boundary, with its content and length still correct.
    std::vector<uint64_t> shifted(session.binary.size() + 1);
    std::memcpy(reinterpret_cast<uint8_t*>(shifted.data()) + 4, session.binary.data(), session.binarySize);
    EXPECT_EQ(substanceHandleInit(&refused, session.engine, reinterpret_cast<uint8_t*>(shifted.data()) + 4,
                                  session.binarySize, nullptr),
              Substance_Error_BinaryNotAligned);
    std::vector<uint64_t> spoilt = session.binary;
    reinterpret_cast<uint8_t*>(spoilt.data())[0] = 'X';
    EXPECT_EQ(substanceHandleInit(&refused, session.engine, spoilt.data(), session.binarySize, nullptr),
              Substance_Error_BadLinkedBinary);
    // None of the three refusals may write a handle.
    EXPECT_EQ(refused, nullptr);
}

// Packages come from asset files: every cut and every flipped byte is
// either refused or read as some valid package, never read out of bounds
// (the sanitizer build checks); likewise for linked binaries.
TEST_F(ProceduralLinker, CutOrFlippedPackagesAndBinariesAreRefusedOrRead)
{
    const std::vector<uint8_t> package = WritePackage(TwoPrototypes());
    // Starts at 1 because an empty vector may pass a null pointer, which has a different error
    // code. The last round is the whole package and must succeed.
    for (size_t i = 1; i <= package.size(); ++i)
    {
        // Copies exactly i bytes into their own allocation, so a read past the cut leaves the
        // allocation and the sanitizer can see it.
        std::vector<uint8_t> bytes(package.begin(), package.begin() + i);
        const unsigned int cut = substanceLinkerHandlePushAssemblyMemory(session.linker, bytes.data(), bytes.size());
        EXPECT_EQ(cut, i == package.size() ? 0u : unsigned(Substance_Error_BadPackage)) << "cut at " << i;
        // At the full length there is no byte i left to flip.
        if (i == package.size())
            continue;
        bytes = package;
        // Inverts all eight bits, so the byte is certain to change. Some flips, such as those
        // within a colour value, can still form a valid package, so both results are accepted.
        bytes[i] ^= 0xFF;
        const unsigned int flipped = substanceLinkerHandlePushAssemblyMemory(session.linker, bytes.data(), bytes.size());
        EXPECT_TRUE(flipped == 0 || flipped == Substance_Error_BadPackage) << "flipped at " << i;
    }

    KitSession clean; // the pushes above that were read stay in their handle
    clean.Push(TwoPrototypes());
    clean.Open();
    SubstanceHandle* opened = nullptr;
    const uint8_t* linked = reinterpret_cast<const uint8_t*>(clean.binary.data());
    for (size_t i = 0; i < clean.binarySize; ++i)
    {
        // Fresh zeroed words every round, so everything behind the cut is zero and not left over
        // from the round before.
        std::vector<uint64_t> words((clean.binarySize + 7) / 8);
        std::memcpy(words.data(), linked, i);
        // (size 0 reads the size from the zeros left where the header was cut)
        EXPECT_EQ(substanceHandleInit(&opened, clean.engine, words.data(), i, nullptr),
                  unsigned(Substance_Error_BadLinkedBinary))
            << "cut at " << i;
        std::memcpy(words.data(), linked, clean.binarySize);
        reinterpret_cast<uint8_t*>(words.data())[i] ^= 0xFF;
        const unsigned int flipped = substanceHandleInit(&opened, clean.engine, words.data(), clean.binarySize, nullptr);
        EXPECT_TRUE(flipped == 0 || flipped == Substance_Error_BadLinkedBinary) << "flipped at " << i;
        if (flipped == 0)
        {
            // A binary that was accepted has opened a real handle; it must go before the next init
            // overwrites the pointer and before the session destroys the engine.
            EXPECT_EQ(substanceHandleDestroy(opened), 0u);
        }
    }
}

TEST(ProceduralLinkerErrors, EachFailureHasItsCode)
{
    SubstanceLinkerContext* context = nullptr;
    EXPECT_EQ(substanceLinkerCreateContext(&context, 0x10000, 27), Substance_Error_VersionNotSupported);
    EXPECT_EQ(substanceLinkerCreateContext(&context, SUBSTANCE_LINKER_VERSION, 26), Substance_Error_PlatformNotSupported);
    EXPECT_EQ(substanceLinkerCreateContext(nullptr, SUBSTANCE_LINKER_VERSION, 27), Substance_Error_InvalidArgument);
    // No failed creation may have written a context.
    EXPECT_EQ(context, nullptr);

    KitSession session;
    SubstanceLinkerHandle* linker = session.linker;
    const void* bytes = nullptr;
    size_t size = 0;
    // Has to run before the first Push, while the linker is still empty.
    EXPECT_EQ(substanceLinkerHandleLink(linker, &bytes, &size), Substance_Error_NothingToLink);
    const uint8_t garbage[8] = {'K', 'Y', 'P', 'K', 9, 0, 0, 0};
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, garbage, sizeof(garbage)), Substance_Error_BadPackage);
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, nullptr, 0), Substance_Error_InvalidArgument);

    Prototype prototype;
    prototype.name = "P";
    // Input 1 is an image, for the type mismatch below. UID 2 exists, but as an input, so
    // selecting it as an output must count as unknown.
    prototype.inputs = {MakeInput(1, Substance_IType_Image, "picture"), MakeInput(2, Substance_IType_Float, "f")};
    prototype.outputs = {MakeOutput(10, Generator::Image, Bound(1))};
    session.Push(Package{{prototype}});

    const int values[4] = {};
    SubstanceLinkerShuffle shuffle{};
    for (int i = 0; i < 4; ++i)
        shuffle.channels[i] = {10, i, 0, 1};
    SubstanceLinkerShuffle unknownSource = shuffle;
    unknownSource.channels[2].sourceUid = 99;
    SubstanceLinkerShuffle badChannel = shuffle;
    // Channels run from 0 to 3, so 4 is the first invalid one.
    badChannel.channels[3].channel = 4;
    unsigned int uid = 0;
    struct Case
    {
        const char* what;
        unsigned int status;
        unsigned int expected;
    };
    // The calls run while this array is initialised, in listing order; the loop afterwards only
    // compares the stored results.
    const Case cases[] = {
        {"callback type", substanceLinkerSetCallback(nullptr, 4, nullptr), Substance_Error_InvalidArgument},
        {"constant of unknown UID", substanceLinkerHandleSetConstantInput(linker, 77, values), Substance_Error_UnknownUid},
        {"constant image", substanceLinkerHandleSetConstantInput(linker, 1, values), Substance_Error_TypeMismatch},
        {"select unknown", substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, 2),
         Substance_Error_UnknownUid},
        {"select mode", substanceLinkerHandleSelectOutputs(linker, 3, 10), Substance_Error_BadFlags},
        {"shuffle source", substanceLinkerHandleAddShuffledOutput(linker, &uid, 0, 1, 2, &unknownSource),
         Substance_Error_BadShuffle},
        {"shuffle channel", substanceLinkerHandleAddShuffledOutput(linker, &uid, 0, 1, 2, &badChannel),
         Substance_Error_BadShuffle},
        {"DXT1", substanceLinkerHandleAddShuffledOutput(linker, &uid, Substance_PF_DXT1, 1, 2, &shuffle),
         Substance_Error_FormatNotSupported},
        {"DXT5", substanceLinkerHandleAddShuffledOutput(linker, &uid, Substance_PF_DXT5, 1, 2, &shuffle),
         Substance_Error_FormatNotSupported},
        {"ETC1", substanceLinkerHandleAddShuffledOutput(linker, &uid, Substance_PF_ETC1, 1, 2, &shuffle),
         Substance_Error_FormatNotSupported},
        {"layout", substanceLinkerHandleAddShuffledOutput(linker, &uid, 0, 1, 1, &shuffle),
         Substance_Error_InvalidArgument},
        {"destroy null", substanceLinkerDestroyHandle(nullptr), Substance_Error_InvalidArgument},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.what;
    // The refused calls all shared this variable, so a single one writing a UID would show here.
    EXPECT_EQ(uid, 0u) << "nothing was added";
}

TEST(ProceduralLinkerErrors, UnknownCallbackTypesAreRefused)
{
    SubstanceLinkerContext* context = nullptr;
    ASSERT_EQ(substanceLinkerCreateContext(&context, SUBSTANCE_LINKER_VERSION, 27), 0u);
    // Needs a live context: with a null one, as in the table above, the answer is InvalidArgument
    // instead of the code for an unknown type.
    EXPECT_EQ(substanceLinkerSetCallback(context, 2, nullptr), Substance_Error_UnknownCallbackType);
    EXPECT_EQ(substanceLinkerDestroyContext(context), 0u);
}
} // namespace ProceduralLinkerTest
