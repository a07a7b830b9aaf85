/*
 * Carries a package from its description to computed pixels, owning one linker and one engine for
 * the length of a test. Push serialises a package into the linker, Open links what the linker
 * holds and opens the result as the engine handle, and the computing and describing methods then
 * work on that handle, so Open has to come first. Changes made on the linker afterwards reach the
 * handle only through another Open. The free functions shorten the building of inputs and outputs
 * and turn float colours into expected bytes.
 */
#pragma once
// Test fixture for the procedural-texture kit: a linker and an engine
// context, packages pushed, a link opened as an engine handle, and outputs
// computed and taken as plain byte vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"

namespace ProceduralKitTest
{
using namespace ProceduralPackage;

class KitSession
{
public:
    KitSession()
    {
        EXPECT_EQ(substanceLinkerCreateContext(&m_LinkerContext, SUBSTANCE_LINKER_VERSION,
                                               Substance_Linker_Platform_Default),
                  0u);
        EXPECT_EQ(substanceLinkerCreateHandle(&linker, m_LinkerContext), 0u);
        EXPECT_EQ(substanceEngineCreateContext(&engine, this, SUBSTANCE_ENGINE_VERSION, 0), 0u);
    }
    ~KitSession()
    {
        // Teardown runs from the dependent objects to what they were made from: handle before
        // engine, linker handle before linker context. A session that was never opened has a null
        // handle and skips this step.
        if (handle)
        {
            EXPECT_EQ(substanceHandleDestroy(handle), 0u);
        }
        EXPECT_EQ(substanceEngineDestroyContext(engine), 0u);
        EXPECT_EQ(substanceLinkerDestroyHandle(linker), 0u);
        EXPECT_EQ(substanceLinkerDestroyContext(m_LinkerContext), 0u);
    }
    // A copy would destroy the same native handles a second time.
    KitSession(const KitSession&) = delete;
    KitSession& operator=(const KitSession&) = delete;

    void SetCollisionCallback(SubstanceLinkerUIDCollisionCallback callback)
    {
        ASSERT_EQ(substanceLinkerSetCallback(m_LinkerContext, Substance_Linker_Callback_UIDCollision,
                                             reinterpret_cast<void*>(callback)),
                  0u);
    }

    void Push(const Package& package)
    {
        const std::vector<uint8_t> bytes = WritePackage(package);
        // ASSERT needs a function returning void, and a failure leaves only this helper; the
        // calling test carries on.
        ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()), 0u);
    }

    // Links, keeps an aligned copy of the binary and opens it.
    void Open()
    {
        const void* bytes = nullptr;
        size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(linker, &bytes, &size), 0u);
        // Rounds up to whole 64-bit words: 13 bytes need (13 + 7) / 8 = 2 words, with the last 3
        // bytes zero. The exact length is kept in binarySize.
        binary.assign((size + 7) / 8, 0);
        std::memcpy(binary.data(), bytes, size);
        binarySize = size;
        if (handle)
            substanceHandleDestroy(handle);
        // Cleared so that a failed init below does not leave the destructor a handle that is
        // already destroyed.
        handle = nullptr;
        ASSERT_EQ(substanceHandleInit(&handle, engine, binary.data(), size, nullptr), 0u);
    }

    // Queues one output, computes, takes it and returns its whole block
    // (blocks without the malloc callback come from aligned_alloc).
    std::vector<uint8_t> Compute(uint32_t uid, size_t bytes, SubstanceTexture* taken = nullptr)
    {
        // EXPECT rather than ASSERT, because this method returns a value. After a failure it goes
        // on, and a null buffer gives an empty vector.
        EXPECT_EQ(substanceHandleQueueOutputs(handle, 2, &uid, 1, nullptr), 0u);
        EXPECT_EQ(substanceHandleCompute(handle, 0), 0u);
        SubstanceTexture texture{};
        EXPECT_EQ(substanceHandleTakeOutputs(handle, 2, uid, 1, &texture), 0u);
        if (!texture.buffer)
            return {};
        const uint8_t* block = static_cast<const uint8_t*>(texture.buffer);
        // The caller supplies the block's length; it must not exceed what the output really holds,
        // mip levels included.
        std::vector<uint8_t> pixels(block, block + bytes);
        std::free(texture.buffer);
        // The buffer has been freed by now, so callers may use only the sizes, format and level
        // count of this copy.
        if (taken)
            *taken = texture;
        return pixels;
    }

    // The describable inputs: UID and name, in index order.
    std::vector<std::pair<uint32_t, std::string>> Inputs() const
    {
        std::vector<std::pair<uint32_t, std::string>> inputs;
        SubstanceInputDesc desc;
        // The first non-zero status ends the walk, so no count is needed beforehand.
        for (unsigned int i = 0; substanceHandleDescribeInput(handle, i, &desc) == 0; ++i)
            inputs.emplace_back(desc.inputId, desc.identifier);
        return inputs;
    }

    std::vector<uint32_t> Outputs() const
    {
        std::vector<uint32_t> outputs;
        SubstanceOutputDesc desc;
        for (unsigned int i = 0; substanceHandleDescribeOutput(handle, i, &desc) == 0; ++i)
            outputs.push_back(desc.outputId);
        return outputs;
    }

    // Turns a UID into the index that substanceHandleSetInput takes. An unknown UID records a
    // failure and still returns 0, a valid index, so the test continues on the first input.
    unsigned int InputIndex(uint32_t uid) const
    {
        SubstanceInputDesc desc;
        for (unsigned int i = 0; substanceHandleDescribeInput(handle, i, &desc) == 0; ++i)
            if (desc.inputId == uid)
                return i;
        ADD_FAILURE() << "no input " << uid;
        return 0;
    }

    SubstanceLinkerHandle* linker = nullptr;
    SubstanceContext* engine = nullptr;
    SubstanceHandle* handle = nullptr;
    // Held as 64-bit words to give the binary 8-byte alignment, which substanceHandleInit checks.
    std::vector<uint64_t> binary;
    size_t binarySize = 0;

private:
    SubstanceLinkerContext* m_LinkerContext = nullptr;
};

inline Input MakeInput(uint32_t uid, uint32_t type, const char* name, Value value = {})
{
    Input input;
    input.uid = uid;
    input.type = type;
    input.name = name;
    input.defaultValue = value;
    return input;
}

inline Output MakeOutput(uint32_t uid, Generator generator, Parameter p0, Parameter p1 = {}, Parameter p2 = {})
{
    Output output;
    output.uid = uid;
    output.name = "out" + std::to_string(uid);
    output.generator = generator;
    output.parameters[0] = p0;
    output.parameters[1] = p1;
    output.parameters[2] = p2;
    return output;
}

// Clamps, then rounds to nearest: 0.25 gives 63.75 + 0.5 = 64.25, so 64; values above 1 give 255.
inline uint8_t ToByte(float c)
{
    return uint8_t(std::floor(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f));
}
} // namespace ProceduralKitTest
