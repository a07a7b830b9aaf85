#pragma once
// The linked binary: what the linker writes and an engine handle opens. One
// instance per pushed prototype, every input of every instance (constants
// included, flagged), one generator node per pushed output, and the linked
// outputs, each made of four channels of nodes. Internal to the kit.
//
// Byte layout (little endian): "KYLB", uint32 version 1, uint32 total size
// in bytes (so that a handle opened with size 0 knows it), then counted
// arrays of inputs, instances, nodes and outputs (see LinkedGraph.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Kits/Procedural/PackageFormat.h"

namespace ProceduralLink
{
using ProceduralPackage::Generator;
using ProceduralPackage::Value;

struct LinkedInput
{
    uint32_t uid = 0;
    uint32_t type = 0;
    std::string name;
    Value value; // the default, or the link-time constant
    bool constant = false;
};

// Indices into the inputs of the instance's special inputs, -1 when absent.
struct LinkedInstance
{
    int32_t outputSize = -1;
    int32_t randomSeed = -1;
    int32_t time = -1;
};

struct LinkedParameter
{
    int32_t input = -1; // index into the inputs, -1: the constant
    float constant[4] = {};
};

struct LinkedNode
{
    uint32_t instance = 0;
    Generator generator = Generator::Solid;
    LinkedParameter parameters[3];
};

struct LinkedChannel
{
    uint32_t node = 0;
    int32_t channel = 0;
    float levelLow = 0;
    float levelHigh = 1;
};

struct LinkedOutput
{
    uint32_t uid = 0;
    uint32_t pixelFormat = 0; // Substance_PF_RGBA or Substance_PF_PVRTC4
    uint32_t mipmapCount = 1; // 0: full chain
    LinkedChannel channels[4];
    bool useLevels = false;
};

struct LinkedGraph
{
    std::vector<LinkedInput> inputs;
    std::vector<LinkedInstance> instances;
    std::vector<LinkedNode> nodes;
    std::vector<LinkedOutput> outputs;
};

std::vector<uint8_t> WriteLinkedGraph(const LinkedGraph& graph);
// size 0 takes the size from the header. False when the bytes are malformed
// or an index points nowhere.
bool ReadLinkedGraph(const void* bytes, size_t size, LinkedGraph& graph);
} // namespace ProceduralLink
