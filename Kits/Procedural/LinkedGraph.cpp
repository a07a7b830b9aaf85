/*
 * Serialises a linked graph into one flat block of bytes and parses it back. WriteLinkedGraph and
 * ReadLinkedGraph walk the same fields in the same order, so a change to one needs the same change
 * in the other, and in the record size passed to Count. The reader fills a local graph and has
 * IsConsistent check the indices between the arrays before the caller's graph is touched.
 */
#include "Kits/Procedural/LinkedGraph.h"

#include "Kits/Procedural/ByteStream.h"
#include "Kits/Procedural/Procedural.h"

namespace ProceduralLink
{
namespace
{
using ProceduralPackage::ByteReader;
using ProceduralPackage::ByteWriter;

constexpr uint32_t kVersion = 1;
// Magic, version and total size at four bytes each: the least that must be read before the full
// length is known.
constexpr size_t kHeaderBytes = 12;

void WriteParameter(ByteWriter& out, const LinkedParameter& parameter)
{
    // The index -1 is stored as 0xFFFFFFFF, and the cast back in ReadParameter restores it.
    out.U32(uint32_t(parameter.input));
    for (float component : parameter.constant)
        out.F32(component);
}

void ReadParameter(ByteReader& in, LinkedParameter& parameter)
{
    parameter.input = int32_t(in.U32());
    for (float& component : parameter.constant)
        component = in.F32();
}

// With allowNone, -1 passes as the mark for absent; other negative values fail. For count 3 the
// valid indices are 0 to 2.
bool InRange(int32_t index, size_t count, bool allowNone)
{
    return (allowNone && index == -1) || (index >= 0 && size_t(index) < count);
}

bool IsConsistent(const LinkedGraph& graph)
{
    const size_t inputs = graph.inputs.size();
    for (const LinkedInstance& instance : graph.instances)
        if (!InRange(instance.outputSize, inputs, true) || !InRange(instance.randomSeed, inputs, true) ||
            !InRange(instance.time, inputs, true))
            return false;
    for (const LinkedNode& node : graph.nodes)
    {
        // The generator was cast from a raw uint32, so it may hold a value outside the enum until
        // this check.
        if (node.instance >= graph.instances.size() || node.generator < Generator::Solid ||
            node.generator > Generator::Image)
            return false;
        for (const LinkedParameter& parameter : node.parameters)
            if (!InRange(parameter.input, inputs, true))
                return false;
        // An image node has no constant to fall back on, so its first parameter must name an image
        // input. The loop above has already bounded the index, which is why it can serve as a
        // subscript here; keep that order.
        if (node.generator == Generator::Image &&
            (node.parameters[0].input < 0 || graph.inputs[node.parameters[0].input].type != Substance_IType_Image))
            return false;
    }
    for (const LinkedOutput& output : graph.outputs)
    {
        if (output.pixelFormat != Substance_PF_RGBA && output.pixelFormat != Substance_PF_PVRTC4)
            return false;
        for (const LinkedChannel& channel : output.channels)
            if (channel.node >= graph.nodes.size() || channel.channel < 0 || channel.channel > 3)
                return false;
    }
    return true;
}
} // namespace

std::vector<uint8_t> WriteLinkedGraph(const LinkedGraph& graph)
{
    ByteWriter out;
    out.Bytes("KYLB", 4);
    out.U32(kVersion);
    out.U32(0); // total size, patched below
    out.U32(uint32_t(graph.inputs.size()));
    for (const LinkedInput& input : graph.inputs)
    {
        out.U32(input.uid);
        out.U32(input.type);
        out.Text(input.name);
        for (uint32_t word : input.value.bits)
            out.U32(word);
        out.U32(input.constant ? 1 : 0);
    }
    out.U32(uint32_t(graph.instances.size()));
    for (const LinkedInstance& instance : graph.instances)
    {
        out.U32(uint32_t(instance.outputSize));
        out.U32(uint32_t(instance.randomSeed));
        out.U32(uint32_t(instance.time));
    }
    out.U32(uint32_t(graph.nodes.size()));
    for (const LinkedNode& node : graph.nodes)
    {
        out.U32(node.instance);
        out.U32(uint32_t(node.generator));
        for (const LinkedParameter& parameter : node.parameters)
            WriteParameter(out, parameter);
    }
    out.U32(uint32_t(graph.outputs.size()));
    for (const LinkedOutput& output : graph.outputs)
    {
        out.U32(output.uid);
        out.U32(output.pixelFormat);
        out.U32(output.mipmapCount);
        for (const LinkedChannel& channel : output.channels)
        {
            out.U32(channel.node);
            out.U32(uint32_t(channel.channel));
            out.F32(channel.levelLow);
            out.F32(channel.levelHigh);
        }
        out.U32(output.useLevels ? 1 : 0);
    }
    // Offset 8 follows the magic and the version. The total is known only now because names vary
    // in length.
    out.PatchU32(8, uint32_t(out.Size()));
    return std::move(out.Result());
}

bool ReadLinkedGraph(const void* bytes, size_t size, LinkedGraph& graph)
{
    if (!bytes)
        return false;
    // With size 0 only the header is read at first; the total found in it then bounds the full
    // read.
    ByteReader header(bytes, size == 0 ? kHeaderBytes : size);
    if (!header.Magic("KYLB") || header.U32() != kVersion)
        return false;
    const uint32_t total = header.U32();
    // A buffer longer than the total is accepted and its tail ignored; a given size shorter than
    // the total is refused.
    if (!header.Ok() || total < kHeaderBytes || (size != 0 && size < total))
        return false;

    // Starts again from the first byte with the total as the limit, so that AtEnd below compares
    // against the stated total and not the caller's size. The three header fields are read again
    // only to step over them.
    ByteReader in(bytes, total);
    in.Magic("KYLB");
    in.U32();
    in.U32();
    LinkedGraph read;
    // 32 is a lower bound for one input, since its name varies in length; the later arrays have
    // fixed-size records.
    read.inputs.resize(in.Count(32));
    for (LinkedInput& input : read.inputs)
    {
        input.uid = in.U32();
        input.type = in.U32();
        input.name = in.Text();
        for (uint32_t& word : input.value.bits)
            word = in.U32();
        input.constant = in.U32() != 0;
    }
    read.instances.resize(in.Count(12));
    for (LinkedInstance& instance : read.instances)
    {
        instance.outputSize = int32_t(in.U32());
        instance.randomSeed = int32_t(in.U32());
        instance.time = int32_t(in.U32());
    }
    // Instance and generator take 8 bytes, and a parameter takes 20 (an index and four floats), so
    // a node is 68 bytes.
    read.nodes.resize(in.Count(8 + 3 * 20));
    for (LinkedNode& node : read.nodes)
    {
        node.instance = in.U32();
        node.generator = Generator(in.U32());
        for (LinkedParameter& parameter : node.parameters)
            ReadParameter(in, parameter);
    }
    // Three leading words, four channels of 16 bytes and the levels flag make 80 bytes.
    read.outputs.resize(in.Count(12 + 4 * 16 + 4));
    for (LinkedOutput& output : read.outputs)
    {
        output.uid = in.U32();
        output.pixelFormat = in.U32();
        output.mipmapCount = in.U32();
        for (LinkedChannel& channel : output.channels)
        {
            channel.node = in.U32();
            channel.channel = int32_t(in.U32());
            channel.levelLow = in.F32();
            channel.levelHigh = in.F32();
        }
        output.useLevels = in.U32() != 0;
    }
    // Bytes left over inside the stated total also count as malformed. The move comes after this
    // test, so a failed read leaves the caller's graph as it was.
    if (!in.Ok() || !in.AtEnd() || !IsConsistent(read))
        return false;
    graph = std::move(read);
    return true;
}
} // namespace ProceduralLink
