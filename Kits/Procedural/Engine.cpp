// The kit's render engine: handles opened on linked binaries, input values,
// the output queue, the memory budget and the computation of outputs into
// pixel blocks, with memory and image inputs through the context's
// callbacks.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Kits/Procedural/DestroyChecked.h"
#include "Kits/Procedural/InputTypes.h"
#include "Kits/Procedural/Generators.h"
#include "Kits/Procedural/LinkedGraph.h"
#include "Kits/Procedural/OutputEncoding.h"
#include "Kits/Procedural/Procedural.h"

using ProceduralLink::LinkedGraph;
using ProceduralLink::LinkedOutput;
using ProceduralPackage::Generator;
using ProceduralPackage::Value;

// Callback table that each handle opened with this context points to. The callbacks are read at
// the moment of use and each is tested for null first, so a missing one is skipped or replaced by
// a default. A context must outlive its handles, because freeing a handle's results goes through
// it.
struct SubstanceContext
{
    void* owner = nullptr;
    SubstanceOutputCompletedCallback onOutputCompleted = nullptr;
    SubstanceMemoryBudgetExceededCallback onBudgetExceeded = nullptr;
    // A block from onMalloc is given back through onFree, or through std::free when onFree is
    // null. The two therefore belong together and should be set before the first output is
    // computed.
    SubstanceMallocCallback onMalloc = nullptr;
    SubstanceFreeCallback onFree = nullptr;
    SubstanceInputImageLockCallback onImageLock = nullptr;
    SubstanceInputImageUnlockCallback onImageUnlock = nullptr;
};

// State of one opened binary. Vectors marked per input or per output are sized once in
// substanceHandleInit and indexed by position in the graph; callers' input indices first pass
// through `visible`.
struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    LinkedGraph graph;
    std::vector<Value> values;                  // per linked input
    // Only the struct is stored. The pixels it points to are read during a compute, so they must
    // stay valid until then.
    std::vector<SubstanceTextureInput> images;  // per linked input, set image values
    // With inputs 0 (constant), 1 and 2, this holds {1, 2}: the caller's index 0 means linked
    // input 1.
    std::vector<uint32_t> visible;              // input index of each describable (non-constant) input
    std::vector<uint32_t> queue;                // output indices, each once
    // The handle owns each buffer here until substanceHandleTakeOutputs passes it to the caller
    // and empties the slot.
    std::vector<SubstanceTexture> results;      // per output; buffer null: none
    uint64_t budget = 0;                        // bytes, 0: no limit
};

namespace
{
// With this flag a call runs its checks and returns without changing the handle.
constexpr unsigned int kHintFlag = 0x800;
constexpr unsigned int kQueueFlag = 2;
// Same value as kQueueFlag, but tested in a different call's flags argument; the two never meet.
constexpr unsigned int kTakeByUid = 2;
constexpr size_t kBlockAlignment = 16;

// Null on failure, which callers must test.
void* Allocate(const SubstanceContext& context, size_t bytes)
{
    if (context.onMalloc)
        return context.onMalloc(bytes, kBlockAlignment);
    // std::aligned_alloc expects a size that is a multiple of the alignment, hence the rounding
    // up: 20 bytes become (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(kBlockAlignment, (bytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment);
}

void Release(const SubstanceContext& context, void* block)
{
    // Empty result slots pass null here, and a client's free callback is not bothered with it.
    if (!block)
        return;
    if (context.onFree)
        context.onFree(block);
    else
        std::free(block);
}

// Blocks of one computation, given back on every path.
class Scratch
{
public:
    explicit Scratch(const SubstanceContext& context) : m_Context(context) {}
    // A copy would list the same blocks and release them a second time.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        for (void* block : m_Blocks)
            Release(m_Context, block);
    }
    uint8_t* Take(size_t bytes)
    {
        void* block = Allocate(m_Context, bytes);
        // A failed allocation is not listed; the caller sees the null and gives up.
        if (block)
            m_Blocks.push_back(block);
        return static_cast<uint8_t*>(block);
    }
    // Hands a block out of the scratch: the caller frees it.
    void Keep(void* block) { m_Blocks.erase(std::find(m_Blocks.begin(), m_Blocks.end(), block)); }

private:
    const SubstanceContext& m_Context;
    std::vector<void*> m_Blocks;
};

// Frees the slot's buffer and empties the slot, so a later drop finds null and does nothing.
void DropResult(SubstanceHandle& handle, size_t output)
{
    Release(*handle.context, handle.results[output].buffer);
    handle.results[output] = {};
}

void DropResults(SubstanceHandle& handle)
{
    for (size_t i = 0; i < handle.results.size(); ++i)
        DropResult(handle, i);
}

// Log2 of the output's width (axis 0) or height (axis 1), from the instance's output size input.
// An instance without one gets 8, which is 256 pixels.
int OutputSizeLog2(const SubstanceHandle& handle, uint32_t instance, int axis)
{
    const int32_t input = handle.graph.instances[instance].outputSize;
    if (input < 0)
        return 8;
    // The clamp keeps sides between 1 and 4096 whatever the client stored: a value of 15 gives 12.
    // That keeps the shifts in range and lets the sizes fit the 16-bit fields of a result.
    return std::clamp(handle.values[input].Int(axis), 0, 12);
}

// The node behind the first channel decides the instance, and with it the size, for the whole
// output.
uint32_t InstanceOf(const SubstanceHandle& handle, const LinkedOutput& output)
{
    return handle.graph.nodes[output.channels[0].node].instance;
}

// Turns a linked input index back into the index clients use, the reverse of `visible`. The image
// callbacks need it, since they are told the client's index.
int VisibleIndex(const SubstanceHandle& handle, uint32_t input)
{
    const auto found = std::find(handle.visible.begin(), handle.visible.end(), input);
    return int(found - handle.visible.begin());
}

// The generator inputs of a node: parameters resolved from input values.
ProceduralRender::GeneratorInputs ResolveNode(const SubstanceHandle& handle, const ProceduralLink::LinkedNode& node)
{
    ProceduralRender::GeneratorInputs inputs;
    for (int p = 0; p < 3; ++p)
    {
        const ProceduralLink::LinkedParameter& parameter = node.parameters[p];
        // A negative input index marks a parameter fixed at link time.
        if (parameter.input < 0)
        {
            std::copy(parameter.constant, parameter.constant + 4, inputs.parameters[p]);
            continue;
        }
        const uint32_t type = handle.graph.inputs[parameter.input].type;
        const Value& value = handle.values[parameter.input];
        // Generators take floats only, so integer inputs are converted by value, not by bits: an
        // integer 3 becomes 3.0f.
        for (int c = 0; c < 4; ++c)
            inputs.parameters[p][c] = ProceduralApi::IsFloatType(type) ? value.Float(c) : float(value.Int(c));
    }
    // Seed and time belong to the instance, so its nodes share them. A negative index means the
    // instance has no such input and the default in GeneratorInputs stays.
    const ProceduralLink::LinkedInstance& instance = handle.graph.instances[node.instance];
    if (instance.randomSeed >= 0)
        inputs.seed = uint32_t(handle.values[instance.randomSeed].Int(0));
    if (instance.time >= 0)
        inputs.time = handle.values[instance.time].Float(0);
    return inputs;
}

// Renders a node; an Image node's input goes through the lock and unlock
// callbacks around the read.
void RenderNode(SubstanceHandle& handle, uint32_t nodeIndex, int width, int height, uint8_t* out)
{
    const ProceduralLink::LinkedNode& node = handle.graph.nodes[nodeIndex];
    ProceduralRender::GeneratorInputs inputs = ResolveNode(handle, node);
    if (node.generator != Generator::Image)
    {
        ProceduralRender::RenderGenerator(node.generator, inputs, width, height, out);
        return;
    }
    // An Image node names its image input in the first parameter slot.
    const uint32_t input = uint32_t(node.parameters[0].input);
    const SubstanceContext& context = *handle.context;
    // Starts with null pixels and the wanted size; the lock callback may fill it in.
    SubstanceTextureInput request{nullptr, uint16_t(width), uint16_t(height), Substance_PF_RGBA, 0, 1, 0};
    if (context.onImageLock)
        context.onImageLock(&handle, unsigned(VisibleIndex(handle, input)), &request);
    // Pixels supplied by the lock callback win over an image set through substanceHandleSetInput,
    // which is used when the callback is absent or leaves the pointer null.
    inputs.image = request.pixels ? &request : &handle.images[input];
    ProceduralRender::RenderGenerator(Generator::Image, inputs, width, height, out);
    // Comes after rendering because the locked pixels are borrowed until this call. It follows
    // each lock, even one that supplied no pixels.
    if (context.onImageLock && context.onImageUnlock)
        context.onImageUnlock(&handle, unsigned(VisibleIndex(handle, input)), &request);
}

// Calls the budget callback while the budget is too small and the
// callback keeps raising it.
void CheckBudget(SubstanceHandle& handle, size_t needed)
{
    const SubstanceContext& context = *handle.context;
    // A callback changes the budget by calling substanceHandleSetResources on the handle it
    // receives. With 500 needed and a budget of 100, raising it to 300 brings a second call, and
    // raising it to 600 or setting 0 ends the loop.
    while (handle.budget != 0 && needed > handle.budget && context.onBudgetExceeded)
    {
        const uint64_t before = handle.budget;
        context.onBudgetExceeded(&handle, needed, size_t(handle.budget));
        // Without this exit, a callback that leaves the budget alone would be called forever.
        if (handle.budget == before)
            return;
    }
}

// Computes output `index` into handle.results[index].
unsigned int ComputeOutput(SubstanceHandle& handle, uint32_t index)
{
    const LinkedOutput& output = handle.graph.outputs[index];
    const uint32_t instance = InstanceOf(handle, output);
    const int width = 1 << OutputSizeLog2(handle, instance, 0), height = 1 << OutputSizeLog2(handle, instance, 1);
    const int fullChain = ProceduralRender::FullChainLength(width, height);
    // A mipmapCount of 0 asks for the full chain; a larger count than the size allows is cut to
    // the full chain.
    const int levels = output.mipmapCount == 0 ? fullChain : std::min(int(output.mipmapCount), fullChain);
    const bool pvrtc = output.pixelFormat == Substance_PF_PVRTC4;

    // Lists each source node once, so a node feeding several channels is rendered once: channels
    // from nodes 7, 7, 7, 9 give {7, 9} and two images.
    std::vector<uint32_t> nodes;
    for (const ProceduralLink::LinkedChannel& channel : output.channels)
        if (std::find(nodes.begin(), nodes.end(), channel.node) == nodes.end())
            nodes.push_back(channel.node);
    const size_t imageBytes = size_t(width) * height * 4;
    const size_t chainBytes = ProceduralRender::RgbaChainBytes(width, height, levels);
    const size_t blockBytes = pvrtc ? ProceduralRender::PvrtcChainBytes(width, height, levels) : 0;
    // The sum covers the scratch blocks, which are all held at the same time until the function
    // returns. For two nodes at 256x256 the images alone take 2 * 262144 = 524288 bytes.
    CheckBudget(handle, nodes.size() * imageBytes + chainBytes + blockBytes);

    // From here on, an early return gives back the blocks taken so far.
    Scratch scratch(*handle.context);
    std::vector<uint8_t*> images;
    for (uint32_t node : nodes)
    {
        images.push_back(scratch.Take(imageBytes));
        if (!images.back())
            return Substance_Error_OutOfMemory;
        RenderNode(handle, node, width, height, images.back());
    }
    uint8_t* chain = scratch.Take(chainBytes);
    // Without PVRTC the RGBA chain is itself the result, so `block` is the same pointer and is
    // taken only once.
    uint8_t* block = pvrtc ? scratch.Take(blockBytes) : chain;
    if (!chain || !block)
        return Substance_Error_OutOfMemory;
    const uint8_t* sources[4];
    // The search cannot miss, since `nodes` was built from these channels. With nodes {7, 9}, a
    // channel from node 9 reads images[1].
    for (int c = 0; c < 4; ++c)
        sources[c] = images[std::find(nodes.begin(), nodes.end(), output.channels[c].node) - nodes.begin()];
    // The order matters: the shuffle writes the full-size pixels at the start of the chain, the
    // smaller levels are built on them, and PVRTC encoding reads the finished chain.
    ProceduralRender::ShuffleChannels(sources, output.channels, output.useLevels, size_t(width) * height, chain);
    ProceduralRender::BuildMipChain(chain, width, height, levels);
    if (pvrtc)
        ProceduralRender::EncodePvrtcChain(chain, width, height, levels, block);

    // Taken out of the scratch first, or its destructor would free the buffer just stored. With
    // PVRTC the RGBA chain stays behind and is released. The old result is dropped only now, so a
    // failed computation leaves it in place.
    scratch.Keep(block);
    DropResult(handle, index);
    SubstanceTexture& result = handle.results[index];
    result.buffer = block;
    result.level0Width = uint16_t(width);
    result.level0Height = uint16_t(height);
    // 0 is passed on as the sign of a full chain; otherwise this is the count after the cut, not
    // the one asked for.
    result.mipmapCount = uint8_t(output.mipmapCount == 0 ? 0 : levels);
    return Substance_Error_None;
}

// Position of the first output with this uid, or -1.
int OutputIndex(const SubstanceHandle& handle, unsigned int uid)
{
    for (size_t i = 0; i < handle.graph.outputs.size(); ++i)
        if (handle.graph.outputs[i].uid == uid)
            return int(i);
    return -1;
}
} // namespace

extern "C" {

// `*context` is written only on success.
unsigned int substanceEngineCreateContext(SubstanceContext** context, void* owner, unsigned int version,
                                          unsigned int reserved)
{
    if (!context || reserved != 0)
        return Substance_Error_InvalidArgument;
    if (version != SUBSTANCE_ENGINE_VERSION)
        return Substance_Error_VersionNotSupported;
    *context = new SubstanceContext;
    (*context)->owner = owner;
    return Substance_Error_None;
}

// A null function removes the callback. The pointer is cast by `type` alone, so the caller must
// pass a function of the matching signature.
unsigned int substanceEngineSetCallback(SubstanceContext* context, unsigned int type, void* function)
{
    if (!context)
        return Substance_Error_InvalidArgument;
    switch (type)
    {
    case Substance_Callback_OutputCompleted:
        context->onOutputCompleted = reinterpret_cast<SubstanceOutputCompletedCallback>(function);
        return Substance_Error_None;
    case Substance_Callback_MemoryBudgetExceeded:
        context->onBudgetExceeded = reinterpret_cast<SubstanceMemoryBudgetExceededCallback>(function);
        return Substance_Error_None;
    case Substance_Callback_Malloc:
        context->onMalloc = reinterpret_cast<SubstanceMallocCallback>(function);
        return Substance_Error_None;
    case Substance_Callback_Free:
        context->onFree = reinterpret_cast<SubstanceFreeCallback>(function);
        return Substance_Error_None;
    case Substance_Callback_InputImageLock:
        context->onImageLock = reinterpret_cast<SubstanceInputImageLockCallback>(function);
        return Substance_Error_None;
    case Substance_Callback_InputImageUnlock:
        context->onImageUnlock = reinterpret_cast<SubstanceInputImageUnlockCallback>(function);
        return Substance_Error_None;
    default: return Substance_Error_UnknownCallbackType;
    }
}

unsigned int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* binary,
                                 size_t size, void* reserved)
{
    if (!handle || !context || !binary || reserved)
        return Substance_Error_InvalidArgument;
    if (reinterpret_cast<uintptr_t>(binary) % 8 != 0)
        return Substance_Error_BinaryNotAligned;
    // Parsed into a local first, so a bad binary returns before a handle exists and leaves
    // `*handle` untouched.
    LinkedGraph graph;
    if (!ProceduralLink::ReadLinkedGraph(binary, size, graph))
        return Substance_Error_BadLinkedBinary;
    SubstanceHandle* opened = new SubstanceHandle;
    opened->context = context;
    opened->graph = std::move(graph);
    // Values start at the linked defaults. Constant inputs get a value too, since nodes may read
    // them, but stay out of `visible`.
    for (size_t i = 0; i < opened->graph.inputs.size(); ++i)
    {
        opened->values.push_back(opened->graph.inputs[i].value);
        if (!opened->graph.inputs[i].constant)
            opened->visible.push_back(uint32_t(i));
    }
    opened->images.resize(opened->graph.inputs.size());
    // New slots have a null buffer, which reads as not computed.
    opened->results.resize(opened->graph.outputs.size());
    *handle = opened;
    return Substance_Error_None;
}

unsigned int substanceHandleDescribeInput(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* desc)
{
    if (!handle || !desc)
        return Substance_Error_InvalidArgument;
    if (index >= handle->visible.size())
        return Substance_Error_IndexOutOfRange;
    const ProceduralLink::LinkedInput& input = handle->graph.inputs[handle->visible[index]];
    *desc = {};
    desc->inputId = input.uid;
    desc->inputType = input.type;
    // An image has no numeric default, so the zeros from the reset stay. For other types this is
    // the linked default, not a value set later.
    if (input.type != Substance_IType_Image)
        std::memcpy(desc->defaultValue.asInt, input.value.bits, sizeof(input.value.bits));
    // Points into the handle's graph, so it is valid only while the handle lives.
    desc->identifier = input.name.c_str();
    return Substance_Error_None;
}

unsigned int substanceHandleSetInput(SubstanceHandle* handle, unsigned int flags, unsigned int index,
                                     unsigned int type, const void* value, void* reserved)
{
    if (!handle || reserved)
        return Substance_Error_InvalidArgument;
    if (flags != 0 && flags != kHintFlag)
        return Substance_Error_BadFlags;
    if (index >= handle->visible.size())
        return Substance_Error_IndexOutOfRange;
    const uint32_t input = handle->visible[index];
    if (handle->graph.inputs[input].type != type)
        return Substance_Error_TypeMismatch;
    // A hint ends here, after index and type are checked but before `value` is looked at, so a
    // hint may pass null.
    if (flags == kHintFlag)
        return Substance_Error_None;
    if (!value)
        return Substance_Error_InvalidArgument;
    if (type == Substance_IType_Image)
    {
        const SubstanceTextureInput& image = *static_cast<const SubstanceTextureInput*>(value);
        if (ProceduralRender::ImageBytesPerPixel(image.pixelFormat) == 0)
            return Substance_Error_FormatNotSupported;
        handle->images[input] = image;
        return Substance_Error_None;
    }
    Value& stored = handle->values[input];
    // Each component is 4 bytes, so `value` must point to at least 8 for a two-component type.
    // Components beyond the type's count keep their bits.
    std::memcpy(stored.bits, value, size_t(ProceduralApi::ComponentCount(type)) * 4);
    return Substance_Error_None;
}

unsigned int substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids,
                                         unsigned int count, void* reserved)
{
    if (!handle || (!uids && count != 0) || reserved)
        return Substance_Error_InvalidArgument;
    if (flags != kQueueFlag && flags != (kQueueFlag | kHintFlag))
        return Substance_Error_BadFlags;
    // All uids are resolved before the queue is touched, so one unknown uid leaves it as it was.
    std::vector<uint32_t> indices;
    for (unsigned int i = 0; i < count; ++i)
    {
        const int index = OutputIndex(*handle, uids[i]);
        if (index < 0)
            return Substance_Error_UnknownUid;
        indices.push_back(uint32_t(index));
    }
    if (flags & kHintFlag)
        return Substance_Error_None;
    // With {2} queued, a request for 2, 0, 0 gives {2, 0}. Outputs are computed in this order.
    for (uint32_t index : indices)
        if (std::find(handle->queue.begin(), handle->queue.end(), index) == handle->queue.end())
            handle->queue.push_back(index);
    return Substance_Error_None;
}

unsigned int substanceHandleSetResources(SubstanceHandle* handle, unsigned int flags,
                                         const SubstanceHardResources* resources, void* reserved,
                                         unsigned int reservedCount)
{
    if (!handle || !resources || flags != 0 || reserved || reservedCount != 0)
        return Substance_Error_InvalidArgument;
    auto allZero = [](const uint8_t* bytes, size_t count) {
        return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
    };
    if (!allZero(resources->reserved0, sizeof(resources->reserved0)) ||
        !allZero(resources->reserved1, sizeof(resources->reserved1)) ||
        !allZero(resources->reserved2, sizeof(resources->reserved2)))
        return Substance_Error_InvalidArgument;
    // Read afresh for each output, and also by the loop in CheckBudget, so a call from inside the
    // budget callback takes effect at once.
    handle->budget = resources->systemMemoryBudget;
    return Substance_Error_None;
}

unsigned int substanceHandleCompute(SubstanceHandle* handle, unsigned int flags)
{
    if (!handle)
        return Substance_Error_InvalidArgument;
    if (flags != 0)
        return Substance_Error_BadFlags;
    std::vector<uint32_t> queue;
    // Emptying the queue first lets a callback queue outputs during the loop without disturbing
    // it; they wait for the next compute.
    queue.swap(handle->queue);
    unsigned int status = Substance_Error_None;
    for (uint32_t index : queue)
    {
        const unsigned int computed = ComputeOutput(*handle, index);
        if (computed != Substance_Error_None)
        {
            // The first error is the one returned, but the remaining outputs are still computed. A
            // failed output gets no completion call and is not queued again.
            if (status == Substance_Error_None)
                status = computed;
            continue;
        }
        // The result is already in its slot, so the callback can take it right away. It receives
        // the output's index, not its uid.
        if (handle->context->onOutputCompleted)
            handle->context->onOutputCompleted(handle, index);
    }
    return status;
}

unsigned int substanceHandleDescribeOutput(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc* desc)
{
    if (!handle || !desc)
        return Substance_Error_InvalidArgument;
    if (index >= handle->graph.outputs.size())
        return Substance_Error_IndexOutOfRange;
    const LinkedOutput& output = handle->graph.outputs[index];
    const uint32_t instance = InstanceOf(*handle, output);
    *desc = {};
    desc->outputId = output.uid;
    // Worked out from the current input values, so setting a new output size changes the answer
    // before anything is computed.
    desc->level0Width = 1u << OutputSizeLog2(*handle, instance, 0);
    desc->level0Height = 1u << OutputSizeLog2(*handle, instance, 1);
    desc->mipmapCount = output.mipmapCount;
    desc->pixelFormat = output.pixelFormat;
    return Substance_Error_None;
}

unsigned int substanceHandleTakeOutputs(SubstanceHandle* handle, unsigned int flags, unsigned int uid,
                                        unsigned int count, SubstanceTexture* texture)
{
    if (!handle || !texture || count != 1)
        return Substance_Error_InvalidArgument;
    if (flags != kTakeByUid)
        return Substance_Error_BadFlags;
    const int index = OutputIndex(*handle, uid);
    if (index < 0)
        return Substance_Error_UnknownUid;
    if (!handle->results[index].buffer)
        return Substance_Error_NotComputed;
    *texture = handle->results[index];
    // Ownership of the buffer moves to the caller, and the emptied slot keeps the handle from
    // freeing it later. A second take without a new compute returns Substance_Error_NotComputed.
    handle->results[index] = {};
    return Substance_Error_None;
}

// Besides the queue, this frees computed results that were not taken; input values and the budget
// stay.
unsigned int substanceHandleFlushQueue(SubstanceHandle* handle)
{
    if (!handle)
        return Substance_Error_InvalidArgument;
    handle->queue.clear();
    DropResults(*handle);
    return Substance_Error_None;
}

unsigned int substanceHandleDestroy(SubstanceHandle* handle)
{
    // Must come before the delete, since releasing the buffers needs the handle's slots and its
    // context. A null handle skips this and gets its error from DestroyChecked.
    if (handle)
        DropResults(*handle);
    return ProceduralApi::DestroyChecked(handle);
}

// Does not look for handles still using the context; they have to be destroyed first.
unsigned int substanceEngineDestroyContext(SubstanceContext* context)
{
    return ProceduralApi::DestroyChecked(context);
}

} // extern "C"
