// The kit's render engine: the budget callback, memory through the
// allocation callbacks, image inputs through lock and unlock, hints, the
// per-output callback, mip chains and the engine's error codes.
#include <gtest/gtest.h>

#include <map>

#include "Kits/Procedural/Tests/KitSession.h"

namespace ProceduralEngineTest
{
using namespace ProceduralKitTest;

// One 8 x 4 prototype: a solid of a tint, a checker, an image.
constexpr uint32_t kSize = 1, kTint = 2, kImage = 3, kSolid = 10, kChecker = 11, kImageOut = 12;

// Outputs get indices in this order: kSolid 0, kChecker 1, kImageOut 2. The completion test
// expects those indices, and the failure test uses index 3 as the first one past both the three
// inputs and the three outputs.
Package Sample()
{
    Prototype prototype;
    prototype.name = "Sample";
    // The size input holds exponents of two: 3 and 2 give 2^3 x 2^2, so 8 x 4 pixels.
    prototype.inputs = {MakeInput(kSize, Substance_IType_Integer2, "$outputsize", Value::Ints(3, 2)),
                        MakeInput(kTint, Substance_IType_Float4, "tint", Value::Floats(0.2f, 0.4f, 0.6f, 1)),
                        MakeInput(kImage, Substance_IType_Image, "picture")};
    // The checker has 8 x 4 cells on 8 x 4 pixels, so each cell is one pixel. The mip test depends
    // on this for its averages.
    prototype.outputs = {MakeOutput(kSolid, Generator::Solid, Bound(kTint)),
                         MakeOutput(kChecker, Generator::Checker, Constant(0, 0, 0, 1), Constant(1, 1, 1, 1),
                                    Constant(8, 4)),
                         MakeOutput(kImageOut, Generator::Image, Bound(kImage))};
    return Package{{prototype}};
}

// Callback records; the kit's callbacks carry no user pointer.
struct Records
{
    std::vector<std::pair<size_t, size_t>> budgetCalls; // needed, budget
    // Maps the budget just exceeded to the next one to set. While it is null, OnBudget only
    // records the call and leaves the budget as it is.
    uint64_t (*raise)(uint64_t budget) = nullptr;
    // Blocks handed out by OnMalloc and not yet freed, with the byte count asked for, before
    // rounding up to the alignment.
    std::map<void*, size_t> live;
    int allocationsLeft = -1; // -1: no limit
    // Output indices in the order they were reported; these are not uids.
    std::vector<unsigned int> completed;
    std::vector<std::pair<char, unsigned int>> imageCalls; // 'L'ock / 'U'nlock, input index
    // Borrowed: the test that sets it keeps the image and its pixels alive until the computation
    // is done.
    const SubstanceTextureInput* lockImage = nullptr;
    bool takeOnCompletion = false;
    // Textures whose buffers now belong to the test. Fixture::Take and OnCompleted add to it, and
    // TearDown frees each buffer once.
    std::vector<SubstanceTexture> taken;
};
Records g_Records;

// Runs inside substanceHandleCompute. Raising the budget from here makes the engine check again,
// so a raise that is still too small brings another call.
void OnBudget(SubstanceHandle* handle, size_t needed, size_t budget)
{
    g_Records.budgetCalls.emplace_back(needed, budget);
    if (!g_Records.raise)
        return;
    SubstanceHardResources resources{};
    resources.cpusUse[0] = 9;
    resources.systemMemoryBudget = g_Records.raise(budget);
    ASSERT_EQ(substanceHandleSetResources(handle, 0, &resources, nullptr, 0), 0u);
}

// Counts allocationsLeft down and returns null once it reaches 0, so a value of 1 lets one
// allocation through and fails those after it. Negative values are never counted down.
void* OnMalloc(size_t bytes, size_t alignment)
{
    if (g_Records.allocationsLeft == 0)
        return nullptr;
    if (g_Records.allocationsLeft > 0)
        --g_Records.allocationsLeft;
    // C11 wants the size of aligned_alloc to be a multiple of the alignment, so it is rounded up:
    // 130 bytes at alignment 16 become (130 + 15) / 16 * 16 = 144.
    void* block = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    g_Records.live[block] = bytes;
    return block;
}

void OnFree(void* block)
{
    // erase returns how many entries it removed, so a second free of the same block, or a block
    // from another allocator, gives 0 and fails the test.
    EXPECT_EQ(g_Records.live.erase(block), 1u) << "freed a block the kit did not allocate";
    std::free(block);
}

// Records the index, then takes the result while the computation is still running if the test
// asked for that.
void OnCompleted(SubstanceHandle* handle, unsigned int index)
{
    g_Records.completed.push_back(index);
    if (!g_Records.takeOnCompletion)
        return;
    // The callback receives an index but the take below goes by uid, so the description is read
    // first to translate one into the other.
    SubstanceOutputDesc desc;
    ASSERT_EQ(substanceHandleDescribeOutput(handle, index, &desc), 0u);
    SubstanceTexture texture;
    ASSERT_EQ(substanceHandleTakeOutputs(handle, 2, desc.outputId, 1, &texture), 0u);
    g_Records.taken.push_back(texture);
}

// The image arrives describing what the engine would like: RGBA at the 8 x 4 output size, with no
// pixels. This holds even after a 1 x 1 image was set on the input. Overwriting the struct
// supplies an image; leaving it untouched supplies none.
void OnLock(SubstanceHandle*, unsigned int index, SubstanceTextureInput* image)
{
    g_Records.imageCalls.emplace_back('L', index);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(image->pixelFormat, Substance_PF_RGBA);
    EXPECT_EQ(image->pixels, nullptr);
    if (g_Records.lockImage)
        *image = *g_Records.lockImage;
}

void OnUnlock(SubstanceHandle*, unsigned int index, SubstanceTextureInput*)
{
    g_Records.imageCalls.emplace_back('U', index);
}

// Each test gets an engine with the budget and completion callbacks set and a handle opened on
// Sample(). The memory and image callbacks are left to the tests that need them.
class ProceduralEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The records are global, so whatever the previous test left behind, such as a raise
        // function or an allocation limit, has to go before anything can call back.
        g_Records = Records{};
        Set(Substance_Callback_MemoryBudgetExceeded, reinterpret_cast<void*>(OnBudget));
        Set(Substance_Callback_OutputCompleted, reinterpret_cast<void*>(OnCompleted));
        session.Push(Sample());
        session.Open();
    }
    void TearDown() override
    {
        // Taken buffers are the caller's to free. The session is a member and so is destroyed only
        // after this has run.
        for (const SubstanceTexture& texture : g_Records.taken)
            Free(texture.buffer);
    }

    void Set(unsigned int type, void* function)
    {
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_EQ(substanceEngineSetCallback(session.engine, type, function), 0u);
    }
    void UseMemoryCallbacks()
    {
        Set(Substance_Callback_Malloc, reinterpret_cast<void*>(OnMalloc));
        Set(Substance_Callback_Free, reinterpret_cast<void*>(OnFree));
    }
    // Gives a block back to the allocator it came from. Blocks from OnMalloc must pass through
    // OnFree to leave the live map; the others were allocated before or without the callbacks and
    // go straight to std::free.
    void Free(void* block)
    {
        if (g_Records.live.count(block))
            OnFree(block);
        else
            std::free(block);
    }
    // Sets the memory budget in bytes, where 0 means no limit.
    void SetBudget(uint64_t bytes)
    {
        SubstanceHardResources resources{};
        resources.cpusUse[0] = 9;
        for (int core = 1; core < 32; ++core)
            resources.cpusUse[core] = 1;
        resources.systemMemoryBudget = bytes;
        ASSERT_EQ(substanceHandleSetResources(session.handle, 0, &resources, nullptr, 0), 0u);
    }
    // Queueing must succeed, whatever the uids, while the status of the computation is returned so
    // that a test can expect a failure from it.
    unsigned int QueueAndCompute(std::vector<unsigned int> uids)
    {
        EXPECT_EQ(substanceHandleQueueOutputs(session.handle, 2, uids.data(), unsigned(uids.size()), nullptr), 0u);
        return substanceHandleCompute(session.handle, 0);
    }
    // Takes one result by uid and expects the given status. A result can be taken once: asking
    // again without a new computation gives Substance_Error_NotComputed.
    SubstanceTexture Take(unsigned int uid, unsigned int expected = 0)
    {
        // Zeroed so that buffer is null when the take fails, which both the check below and the
        // callers rely on.
        SubstanceTexture texture{};
        EXPECT_EQ(substanceHandleTakeOutputs(session.handle, 2, uid, 1, &texture), expected);
        if (texture.buffer)
            g_Records.taken.push_back(texture);
        return texture;
    }

    KitSession session;
};

TEST_F(ProceduralEngine, AComputationOverBudgetCallsTheBudgetCallback)
{
    // The 8 x 4 solid needs its working image and its level: 2 x 128 bytes.
    struct Case
    {
        const char* what;
        uint64_t budget;
        uint64_t (*raise)(uint64_t);
        std::vector<std::pair<size_t, size_t>> expected;
    };
    // The callback comes only when the need is above the budget, so 256 against 256 is enough.
    // Multiplying by 4 from 1 gives calls at 1, 4, 16 and 64, and the next value, 256, ends them.
    // A raise to 0 lifts the limit, so one call is all there is.
    const Case cases[] = {
        {"no limit", 0, nullptr, {}},
        {"enough", 256, nullptr, {}},
        {"not raised: called once", 1, nullptr, {{256, 1}}},
        {"raised until enough", 1, [](uint64_t b) { return b * 4; }, {{256, 1}, {256, 4}, {256, 16}, {256, 64}}},
        {"raised to no limit", 100, [](uint64_t) { return uint64_t(0); }, {{256, 100}}},
    };
    for (const Case& c : cases)
    {
        // All cases share one handle, so the calls of the case before must be cleared or they
        // would be counted again.
        g_Records.budgetCalls.clear();
        g_Records.raise = c.raise;
        SetBudget(c.budget);
        EXPECT_EQ(QueueAndCompute({kSolid}), 0u) << c.what;
        EXPECT_EQ(g_Records.budgetCalls, c.expected) << c.what;
        // Going over budget is a notice and not a failure: even the case that never raises it gets
        // its pixels. Taking the result also leaves nothing behind for the next case.
        EXPECT_NE(Take(kSolid).buffer, nullptr) << c.what << ": computed in any case";
    }
}

// Follows the number of live blocks through a computation, a take, a flush, two failed allocations
// and the destruction of the handle.
TEST_F(ProceduralEngine, MemoryGoesThroughTheAllocationCallbacks)
{
    UseMemoryCallbacks();
    ASSERT_EQ(QueueAndCompute({kSolid, kChecker}), 0u);
    EXPECT_EQ(g_Records.live.size(), 2u) << "only the two results are left";
    // Taking moves ownership but frees nothing, so this block stays in the live map until
    // TearDown. It is the one block that every later count of 1 refers to.
    const SubstanceTexture texture = Take(kSolid);
    ASSERT_EQ(g_Records.live.count(texture.buffer), 1u) << "the result came from the malloc callback";
    EXPECT_EQ(g_Records.live[texture.buffer], 8u * 4 * 4);
    ASSERT_EQ(substanceHandleFlushQueue(session.handle), 0u);
    EXPECT_EQ(g_Records.live.size(), 1u) << "the flush dropped the result not taken";
    EXPECT_EQ(Take(kChecker, Substance_Error_NotComputed).buffer, nullptr);

    // An allocation failure fails that output only, leaking nothing.
    for (int allowed : {0, 1})
    {
        // An output needs two blocks, its working image and its level. With 0 allowed the first
        // request fails; with 1 the second does, and the block already obtained must be given back
        // for the count to stay at 1.
        g_Records.completed.clear();
        g_Records.allocationsLeft = allowed;
        EXPECT_EQ(QueueAndCompute({kChecker}), Substance_Error_OutOfMemory) << allowed;
        EXPECT_TRUE(g_Records.completed.empty());
        EXPECT_EQ(g_Records.live.size(), 1u) << allowed;
    }
    // The second round has counted the limit down to 0, which would go on failing requests. With
    // it lifted, the same handle computes normally again, so an earlier failure does not stick.
    g_Records.allocationsLeft = -1;
    ASSERT_EQ(QueueAndCompute({kChecker}), 0u);
    ASSERT_EQ(substanceHandleDestroy(session.handle), 0u);
    // The handle is gone, so the session must not keep a pointer to it.
    session.handle = nullptr;
    EXPECT_EQ(g_Records.live.size(), 1u) << "destruction dropped the result not taken";
}

TEST_F(ProceduralEngine, ImageInputsAreFetchedThroughLockAndUnlock)
{
    Set(Substance_Callback_InputImageLock, reinterpret_cast<void*>(OnLock));
    Set(Substance_Callback_InputImageUnlock, reinterpret_cast<void*>(OnUnlock));
    const unsigned int index = session.InputIndex(kImage);

    // One grey L pixel has to fill the whole output, with alpha 255 because the layout has none.
    // Bytes 124 to 127 are the last of the 32 pixels: 31 * 4 = 124.
    const uint8_t grey = 77;
    const SubstanceTextureInput locked{const_cast<uint8_t*>(&grey), 1, 1, Substance_PF_L, 0, 1, 0};
    g_Records.lockImage = &locked;
    ASSERT_EQ(QueueAndCompute({kImageOut}), 0u);
    EXPECT_EQ(g_Records.imageCalls, (std::vector<std::pair<char, unsigned int>>{{'L', index}, {'U', index}}));
    // The pointer stays valid after the temporary texture is gone, since Take has put the buffer
    // on the list that TearDown frees.
    const uint8_t* pixels = static_cast<const uint8_t*>(Take(kImageOut).buffer);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels + 124, pixels + 128), (std::vector<uint8_t>{77, 77, 77, 255}));

    // A lock that gives nothing leaves the image last set.
    g_Records.lockImage = nullptr;
    // The alpha of 9 is there to be recognised: it must arrive unchanged, unlike the 255 filled in
    // for an L image.
    const uint8_t white[4] = {255, 255, 255, 9};
    const SubstanceTextureInput set{const_cast<uint8_t*>(white), 1, 1, Substance_PF_RGBA, 0, 1, 0};
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0, index, Substance_IType_Image, &set, nullptr), 0u);
    ASSERT_EQ(QueueAndCompute({kImageOut}), 0u);
    pixels = static_cast<const uint8_t*>(Take(kImageOut).buffer);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{255, 255, 255, 9}));
}

// With 0x800 in the flags, setting an input accepts a null value, which is an invalid argument
// without it, and queueing an output adds nothing to the queue.
TEST_F(ProceduralEngine, HintsSetNothingAndQueueNothing)
{
    ASSERT_EQ(substanceHandleSetInput(session.handle, 0x800, session.InputIndex(kTint), Substance_IType_Float4, nullptr,
                                      nullptr),
              0u);
    const unsigned int uid = kSolid;
    ASSERT_EQ(substanceHandleQueueOutputs(session.handle, 0x802, &uid, 1, nullptr), 0u);
    ASSERT_EQ(substanceHandleCompute(session.handle, 0), 0u);
    EXPECT_TRUE(g_Records.completed.empty());
    Take(kSolid, Substance_Error_NotComputed);

    ASSERT_EQ(QueueAndCompute({kSolid}), 0u);
    const uint8_t* pixels = static_cast<const uint8_t*>(Take(kSolid).buffer);
    ASSERT_NE(pixels, nullptr);
    // The default tint in bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{51, 102, 153, 255})) << "tint unchanged";
}

TEST_F(ProceduralEngine, EachOutputIsReportedOnceAndCanBeTakenFromItsCallback)
{
    g_Records.takeOnCompletion = true;
    // The checker is queued twice but reported at its first place only, giving index 1 and then
    // index 0 for the solid.
    ASSERT_EQ(QueueAndCompute({kChecker, kSolid, kChecker}), 0u);
    EXPECT_EQ(g_Records.completed, (std::vector<unsigned int>{1, 0})) << "queue order, each once";
    ASSERT_EQ(g_Records.taken.size(), 2u);
    EXPECT_EQ(g_Records.taken[0].level0Width, 8);
    EXPECT_EQ(g_Records.taken[0].level0Height, 4);
    EXPECT_EQ(g_Records.taken[0].mipmapCount, 1);
    // The callback has already taken the result, so there is nothing left to take here.
    Take(kChecker, Substance_Error_NotComputed);
    g_Records.completed.clear();
    ASSERT_EQ(substanceHandleCompute(session.handle, 0), 0u);
    EXPECT_TRUE(g_Records.completed.empty()) << "the queue was emptied";
}

TEST_F(ProceduralEngine, MipChainsAreBoxFilteredDownToOnePixel)
{
    SubstanceLinkerShuffle shuffle{};
    // Each output channel takes the same channel of the checker, so the shuffled outputs show the
    // checker itself.
    for (int i = 0; i < 4; ++i)
        shuffle.channels[i] = {kChecker, i, 0, 1};
    // The linker writes the uids of the new outputs here. They differ only in the levels
    // requested: 0 for the full chain, 2 for two levels.
    unsigned int full = 0, two = 0;
    ASSERT_EQ(substanceLinkerHandleAddShuffledOutput(session.linker, &full, Substance_PF_RGBA, 0, 2, &shuffle), 0u);
    ASSERT_EQ(substanceLinkerHandleAddShuffledOutput(session.linker, &two, Substance_PF_RGBA, 2, 2, &shuffle), 0u);
    // SetUp opened the handle before these outputs were added to the linker, so it has to be
    // opened again to include them.
    session.Open();

    // 8 x 4, 4 x 2, 2 x 1, 1 x 1: a one-pixel checker averages to grey.
    SubstanceTexture taken;
    const std::vector<uint8_t> chain = session.Compute(full, (32 + 8 + 2 + 1) * 4, &taken);
    EXPECT_EQ(taken.mipmapCount, 0) << "full chain";
    // Levels follow each other without gaps, so they start at pixels 32, 40 and 42. Each 2 x 2
    // block of the checker has two black and two white pixels: (0 + 255) / 2 = 127.5, stored as
    // 128. Further averaging of equal pixels keeps 128.
    for (size_t level : {32u, 40u, 42u})
        EXPECT_EQ(std::vector<uint8_t>(chain.begin() + level * 4, chain.begin() + level * 4 + 4),
                  (std::vector<uint8_t>{128, 128, 128, 255}))
            << "level at pixel " << level;
    session.Compute(two, (32 + 8) * 4, &taken);
    EXPECT_EQ(taken.mipmapCount, 2);
}

TEST_F(ProceduralEngine, EachFailureHasItsCode)
{
    SubstanceContext* context = nullptr;
    EXPECT_EQ(substanceEngineCreateContext(&context, nullptr, 0x10003, 0), Substance_Error_VersionNotSupported);
    EXPECT_EQ(substanceEngineCreateContext(&context, nullptr, SUBSTANCE_ENGINE_VERSION, 1),
              Substance_Error_InvalidArgument);
    EXPECT_EQ(context, nullptr);

    SubstanceHandle* handle = session.handle;
    SubstanceInputDesc input;
    SubstanceOutputDesc output;
    SubstanceTexture texture;
    const float value[4] = {};
    const int intValue[4] = {};
    const unsigned int unknown = 99, solid = kSolid;
    // The null pixels must not matter: the unknown format is what decides the code.
    const SubstanceTextureInput badImage{nullptr, 1, 1, 3, 0, 1, 0};
    SubstanceHardResources resources{};
    SubstanceHardResources dirty{};
    dirty.reserved1[0] = 1;
    struct Case
    {
        const char* what;
        unsigned int status;
        unsigned int expected;
    };
    // The calls run here, from top to bottom, while the table is filled, and the loop below only
    // compares. They share one handle, so a new entry must not queue or compute kSolid before the
    // "take not computed" entry.
    const Case cases[] = {
        {"callback type", substanceEngineSetCallback(session.engine, 4, nullptr), Substance_Error_UnknownCallbackType},
        {"describe input past the last", substanceHandleDescribeInput(handle, 3, &input),
         Substance_Error_IndexOutOfRange},
        {"describe output past the last", substanceHandleDescribeOutput(handle, 3, &output),
         Substance_Error_IndexOutOfRange},
        {"set input past the last", substanceHandleSetInput(handle, 0, 3, 3, value, nullptr),
         Substance_Error_IndexOutOfRange},
        {"set input of another type", substanceHandleSetInput(handle, 0, session.InputIndex(kTint), 10, intValue, nullptr),
         Substance_Error_TypeMismatch},
        {"set input without value", substanceHandleSetInput(handle, 0, session.InputIndex(kTint), 3, nullptr, nullptr),
         Substance_Error_InvalidArgument},
        {"set input flags", substanceHandleSetInput(handle, 1, session.InputIndex(kTint), 3, value, nullptr),
         Substance_Error_BadFlags},
        {"image of an unknown layout", substanceHandleSetInput(handle, 0, session.InputIndex(kImage), 5, &badImage, nullptr),
         Substance_Error_FormatNotSupported},
        {"queue unknown", substanceHandleQueueOutputs(handle, 2, &unknown, 1, nullptr), Substance_Error_UnknownUid},
        {"queue flags", substanceHandleQueueOutputs(handle, 1, &solid, 1, nullptr), Substance_Error_BadFlags},
        {"resources reserved bytes", substanceHandleSetResources(handle, 0, &dirty, nullptr, 0),
         Substance_Error_InvalidArgument},
        {"resources flags", substanceHandleSetResources(handle, 1, &resources, nullptr, 0),
         Substance_Error_InvalidArgument},
        {"compute flags", substanceHandleCompute(handle, 1), Substance_Error_BadFlags},
        {"take not computed", substanceHandleTakeOutputs(handle, 2, kSolid, 1, &texture), Substance_Error_NotComputed},
        {"take unknown", substanceHandleTakeOutputs(handle, 2, unknown, 1, &texture), Substance_Error_UnknownUid},
        {"take flags", substanceHandleTakeOutputs(handle, 1, kSolid, 1, &texture), Substance_Error_BadFlags},
        {"take count", substanceHandleTakeOutputs(handle, 2, kSolid, 2, &texture), Substance_Error_InvalidArgument},
        {"init without binary", substanceHandleInit(&handle, session.engine, nullptr, 0, nullptr),
         Substance_Error_InvalidArgument},
        {"destroy null", substanceHandleDestroy(nullptr), Substance_Error_InvalidArgument},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.what;
    // The failed init was given the address of this local copy, and must leave the pointer as it
    // found it.
    EXPECT_EQ(handle, session.handle);
}
} // namespace ProceduralEngineTest
