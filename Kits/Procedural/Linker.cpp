// The kit's linker: pushed prototypes with their UIDs made unique, shuffled
// outputs, link-time constants and the output selection, written out as a
// linked graph.
#include <algorithm>
#include <map>
#include <set>

#include "Kits/Procedural/DestroyChecked.h"
#include "Kits/Procedural/InputTypes.h"
#include "Kits/Procedural/LinkedGraph.h"
#include "Kits/Procedural/PackageFormat.h"
#include "Kits/Procedural/Procedural.h"

using ProceduralLink::LinkedGraph;
using ProceduralPackage::Prototype;
using ProceduralPackage::Value;

// Holds the collision callback shared by the handles created from it. Handles keep a plain pointer
// to it and follow that pointer while pushing, so the context has to outlive those pushes.
struct SubstanceLinkerContext
{
    SubstanceLinkerUIDCollisionCallback onCollision = nullptr;
};

// Everything gathered between creating a handle and linking it. Pushing, shuffling, setting
// constants and selecting only record state here; substanceLinkerHandleLink builds the graph from
// it and leaves it in place, so a handle can be changed and linked again.
struct SubstanceLinkerHandle
{
    // An output assembled from channels of pushed outputs. The description is stored by value, so
    // the caller's copy need not outlive the call that adds it.
    struct Shuffled
    {
        uint32_t uid;
        uint32_t pixelFormat;
        uint32_t mipmapCount;
        SubstanceLinkerShuffle description;
    };

    SubstanceLinkerContext* context = nullptr;
    std::vector<Prototype> prototypes; // pushed, UIDs unique in the handle
    std::map<uint32_t, Value> constants; // input UID -> value
    std::vector<Shuffled> shuffled;
    std::vector<uint32_t> selection; // in selection order, each once
    // UIDs of inputs, pushed outputs and shuffled outputs share this one set, so an input and an
    // output cannot carry the same UID either.
    std::set<uint32_t> usedUids;
    // Where the search for a fresh UID starts; not necessarily free, which TakeFreshUid checks.
    uint32_t nextUid = 1;
    std::vector<uint64_t> linked; // the last link's bytes, 8-byte aligned
};

namespace
{
// The result points into the handle's prototypes, so do not hold it across a push. The UID is the
// one in the handle, after any renaming.
const ProceduralPackage::Input* FindInput(const SubstanceLinkerHandle& handle, uint32_t uid)
{
    for (const Prototype& prototype : handle.prototypes)
        for (const ProceduralPackage::Input& input : prototype.inputs)
            if (input.uid == uid)
                return &input;
    return nullptr;
}

// Leaves shuffled outputs out, which keeps a shuffle from using another shuffle as its source.
bool IsPushedOutput(const SubstanceLinkerHandle& handle, uint32_t uid)
{
    for (const Prototype& prototype : handle.prototypes)
        for (const ProceduralPackage::Output& output : prototype.outputs)
            if (output.uid == uid)
                return true;
    return false;
}

bool IsOutput(const SubstanceLinkerHandle& handle, uint32_t uid)
{
    return IsPushedOutput(handle, uid) ||
           std::any_of(handle.shuffled.begin(), handle.shuffled.end(),
                       [&](const SubstanceLinkerHandle::Shuffled& s) { return s.uid == uid; });
}

uint32_t TakeFreshUid(SubstanceLinkerHandle& handle)
{
    // Skips 0, which parameters use for "no input", and UIDs already taken. The counter may wrap:
    // after 0xFFFFFFFF it becomes 0 and the search goes on from 1.
    while (handle.nextUid == 0 || handle.usedUids.count(handle.nextUid))
        ++handle.nextUid;
    handle.usedUids.insert(handle.nextUid);
    return handle.nextUid++;
}

// Claims `uid` in the handle, or a fresh UID when it is taken (reported).
uint32_t Claim(SubstanceLinkerHandle& handle, uint32_t uid, unsigned int kind)
{
    if (handle.usedUids.insert(uid).second)
    {
        // Moves the counter past the claimed UID: after claiming 40 the next fresh one is 41 or
        // higher. For 0xFFFFFFFF the sum wraps to 0 and max keeps the old counter.
        handle.nextUid = std::max(handle.nextUid, uid + 1);
        return uid;
    }
    const uint32_t renamed = TakeFreshUid(handle);
    // Called in the middle of a push: the prototype being claimed is not yet in handle.prototypes,
    // so looking up its UIDs in the handle finds nothing at this point.
    if (handle.context->onCollision)
        handle.context->onCollision(&handle, kind, uid, renamed);
    return renamed;
}

// Makes the prototype's UIDs unique in the handle and redirects its parameters to match. Inputs go
// first because the outputs' parameters refer to them by their old UIDs. If input 5 is already
// taken and becomes 12, a parameter bound to 5 ends up bound to 12.
void ClaimPrototype(SubstanceLinkerHandle& handle, Prototype& prototype)
{
    std::map<uint32_t, uint32_t> renamedInputs;
    for (ProceduralPackage::Input& input : prototype.inputs)
    {
        const uint32_t uid = Claim(handle, input.uid, Substance_Linker_UIDCollision_Input);
        // Must be recorded under the old UID, before input.uid is overwritten on the next line.
        renamedInputs[input.uid] = uid;
        input.uid = uid;
    }
    for (ProceduralPackage::Output& output : prototype.outputs)
    {
        output.uid = Claim(handle, output.uid, Substance_Linker_UIDCollision_Output);
        // The map belongs to this prototype alone, so a parameter cannot be tied to an input of
        // the same UID pushed earlier. Unbound parameters keep 0.
        for (ProceduralPackage::Parameter& parameter : output.parameters)
            if (parameter.inputUid != 0)
                parameter.inputUid = renamedInputs[parameter.inputUid];
    }
}

// The linked graph of everything pushed; outputs as selected (all when
// nothing is).
class GraphBuilder
{
public:
    // Keeps a reference to the handle, which must stay alive and unchanged until Build returns.
    explicit GraphBuilder(const SubstanceLinkerHandle& handle) : m_Handle(handle) {}

    // Good for one call, since the finished graph is moved out of the builder.
    LinkedGraph Build()
    {
        // Instances come first because AddOutput looks up nodes that AddInstance registers. The
        // whole set of prototypes is added whatever the selection is; selecting narrows the
        // outputs, not the inputs or nodes.
        for (const Prototype& prototype : m_Handle.prototypes)
            AddInstance(prototype);
        if (m_Handle.selection.empty())
        {
            // Pushed outputs in push order, then shuffled ones in the order they were added.
            for (const auto& [uid, node] : m_NodeOfOutput)
                AddOutput(uid);
            for (const SubstanceLinkerHandle::Shuffled& shuffled : m_Handle.shuffled)
                AddOutput(shuffled.uid);
        }
        for (uint32_t uid : m_Handle.selection)
            AddOutput(uid);
        // With an empty selection the shuffled outputs are already linked, so this adds nothing.
        AddShuffledOfSelection();
        return std::move(m_Graph);
    }

private:
    // Appends one prototype: its inputs, an instance pointing at the special ones, and a node for
    // each output. Inputs precede nodes because node parameters are turned from UIDs into input
    // indices through m_InputIndex.
    void AddInstance(const Prototype& prototype)
    {
        const uint32_t instanceIndex = uint32_t(m_Graph.instances.size());
        ProceduralLink::LinkedInstance instance;
        for (const ProceduralPackage::Input& input : prototype.inputs)
        {
            const int32_t index = int32_t(m_Graph.inputs.size());
            // One map can serve the whole graph because UIDs were made unique when pushed.
            m_InputIndex[input.uid] = index;
            ProceduralLink::LinkedInput linked{input.uid, input.type, input.name, input.defaultValue, false};
            const auto constant = m_Handle.constants.find(input.uid);
            // A constant replaces the default, but the input stays in the graph with its flag set,
            // so input indices do not depend on which inputs were made constant.
            if (constant != m_Handle.constants.end())
            {
                linked.value = constant->second;
                linked.constant = true;
            }
            m_Graph.inputs.push_back(linked);
            // The special inputs are found by name, so renaming their UIDs on a collision does not
            // affect them.
            if (input.name == "$outputsize")
                instance.outputSize = index;
            else if (input.name == "$randomseed")
                instance.randomSeed = index;
            else if (input.name == "$time")
                instance.time = index;
        }
        m_Graph.instances.push_back(instance);
        for (const ProceduralPackage::Output& output : prototype.outputs)
        {
            ProceduralLink::LinkedNode node;
            node.instance = instanceIndex;
            node.generator = output.generator;
            for (int p = 0; p < 3; ++p)
            {
                const ProceduralPackage::Parameter& parameter = output.parameters[p];
                // The constant is copied even when an input is bound; the input index decides
                // which of the two applies, and -1 stands for the constant.
                std::copy(parameter.constant, parameter.constant + 4, node.parameters[p].constant);
                if (parameter.inputUid != 0)
                    node.parameters[p].input = m_InputIndex.at(parameter.inputUid);
            }
            m_NodeOfOutput.emplace_back(output.uid, uint32_t(m_Graph.nodes.size()));
            m_Graph.nodes.push_back(node);
        }
    }

    // A selected output also links the shuffled outputs made from it, so
    // that callers selecting by source UID can queue the shuffled ones.
    void AddShuffledOfSelection()
    {
        // Runs after the selected outputs so that those keep their selection order at the front.
        // With outputs 10 and 11, shuffle 12 made from both and only 11 selected, the graph lists
        // 11 and then 12; output 10 is not listed, though its node is there for 12 to read.
        for (const SubstanceLinkerHandle::Shuffled& shuffled : m_Handle.shuffled)
        {
            // A shuffled output that was selected by its own UID is already present and must not
            // appear twice.
            if (IsLinked(shuffled.uid))
                continue;
            const bool fromSelected =
                std::any_of(std::begin(shuffled.description.channels), std::end(shuffled.description.channels),
                            [&](const SubstanceLinkerChannel& entry) { return IsSelected(entry.sourceUid); });
            if (fromSelected)
                AddOutput(shuffled.uid);
        }
    }

    bool IsSelected(uint32_t uid) const
    {
        return std::find(m_Handle.selection.begin(), m_Handle.selection.end(), uid) != m_Handle.selection.end();
    }

    bool IsLinked(uint32_t uid) const
    {
        return std::any_of(m_Graph.outputs.begin(), m_Graph.outputs.end(),
                           [&](const ProceduralLink::LinkedOutput& output) { return output.uid == uid; });
    }

    uint32_t NodeOf(uint32_t uid) const
    {
        for (const auto& [outputUid, node] : m_NodeOfOutput)
            if (outputUid == uid)
                return node;
        return 0; // not reached: shuffle sources are checked when added
    }

    // Resolves a UID to a linked output. Shuffled outputs are tried first and take format,
    // mipmaps, levels and channel sources from their description; a UID not found there is a
    // pushed output.
    void AddOutput(uint32_t uid)
    {
        ProceduralLink::LinkedOutput output;
        output.uid = uid;
        for (const SubstanceLinkerHandle::Shuffled& shuffled : m_Handle.shuffled)
        {
            if (shuffled.uid != uid)
                continue;
            output.pixelFormat = shuffled.pixelFormat;
            output.mipmapCount = shuffled.mipmapCount;
            output.useLevels = shuffled.description.useLevels != 0;
            for (int c = 0; c < 4; ++c)
            {
                const SubstanceLinkerChannel& entry = shuffled.description.channels[c];
                output.channels[c] = {NodeOf(entry.sourceUid), entry.channel, entry.levelLow, entry.levelHigh};
            }
            m_Graph.outputs.push_back(output);
            return;
        }
        // A pushed output maps its node's four channels straight through with levels 0 to 1, and
        // keeps the LinkedOutput defaults of one mipmap and no levels.
        for (int c = 0; c < 4; ++c)
            output.channels[c] = {NodeOf(uid), c, 0, 1};
        m_Graph.outputs.push_back(output);
    }

    // Read only; the builder changes nothing but its own members.
    const SubstanceLinkerHandle& m_Handle;
    LinkedGraph m_Graph;
    std::map<uint32_t, int32_t> m_InputIndex;
    std::vector<std::pair<uint32_t, uint32_t>> m_NodeOfOutput; // in push order
};
} // namespace

extern "C" {

unsigned int substanceLinkerCreateContext(SubstanceLinkerContext** context, unsigned int version,
                                          unsigned int platform)
{
    if (!context)
        return Substance_Error_InvalidArgument;
    // The checks come before the allocation, so on an error nothing is created and *context is not
    // written.
    if (version != SUBSTANCE_LINKER_VERSION)
        return Substance_Error_VersionNotSupported;
    if (platform != Substance_Linker_Platform_Default)
        return Substance_Error_PlatformNotSupported;
    *context = new SubstanceLinkerContext;
    return Substance_Error_None;
}

unsigned int substanceLinkerSetCallback(SubstanceLinkerContext* context, unsigned int type, void* function)
{
    if (!context)
        return Substance_Error_InvalidArgument;
    if (type != Substance_Linker_Callback_UIDCollision)
        return Substance_Error_UnknownCallbackType;
    // Takes effect for handles that already exist, since they read it through the context. A null
    // function turns reporting off.
    context->onCollision = reinterpret_cast<SubstanceLinkerUIDCollisionCallback>(function);
    return Substance_Error_None;
}

unsigned int substanceLinkerCreateHandle(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (!handle || !context)
        return Substance_Error_InvalidArgument;
    *handle = new SubstanceLinkerHandle;
    (*handle)->context = context;
    return Substance_Error_None;
}

// Adds the prototypes of one package; may be called repeatedly to combine several. The bytes are
// parsed completely first, so a bad package leaves the handle unchanged.
unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size)
{
    if (!handle || !bytes)
        return Substance_Error_InvalidArgument;
    ProceduralPackage::Package package;
    if (!ProceduralPackage::ReadPackage(bytes, size, package))
        return Substance_Error_BadPackage;
    for (Prototype& prototype : package.prototypes)
    {
        // Claimed one at a time in package order, so on a clash the earlier prototype keeps its
        // UID and the later one is renamed.
        ClaimPrototype(*handle, prototype);
        handle->prototypes.push_back(std::move(prototype));
    }
    return Substance_Error_None;
}

unsigned int substanceLinkerHandleAddShuffledOutput(SubstanceLinkerHandle* handle, unsigned int* uid,
                                                    unsigned int pixelFormat, unsigned int mipmapCount,
                                                    unsigned int layout, const SubstanceLinkerShuffle* description)
{
    if (!handle || !uid || !description || layout != Substance_Linker_Layout_Bytes)
        return Substance_Error_InvalidArgument;
    if (pixelFormat != Substance_PF_RGBA && pixelFormat != Substance_PF_PVRTC4)
        return Substance_Error_FormatNotSupported;
    // The sources must already be pushed. NodeOf relies on this check to find a node for each
    // channel later.
    for (const SubstanceLinkerChannel& entry : description->channels)
        if (!IsPushedOutput(*handle, entry.sourceUid) || entry.channel < 0 || entry.channel > 3)
            return Substance_Error_BadShuffle;
    // Taken only after validation, so a refused shuffle uses up no UID. A package pushed later
    // that brings the same UID has its own renamed.
    const uint32_t newUid = TakeFreshUid(*handle);
    handle->shuffled.push_back({newUid, pixelFormat, mipmapCount, *description});
    *uid = newUid;
    return Substance_Error_None;
}

unsigned int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned int uid,
                                                   const int values[4])
{
    if (!handle || !values)
        return Substance_Error_InvalidArgument;
    const ProceduralPackage::Input* input = FindInput(*handle, uid);
    if (!input)
        return Substance_Error_UnknownUid;
    // Image inputs hold no number, and this test has to precede ComponentCount, which covers value
    // types only.
    if (input->type == Substance_IType_Image)
        return Substance_Error_TypeMismatch;
    Value value;
    // The integers are converted to the input's own type. For a float input 3 is stored as the
    // bits of 3.0f; for an integer input it is stored as 3. Entries of `values` beyond the
    // component count are ignored.
    for (int i = 0; i < ProceduralApi::ComponentCount(input->type); ++i)
        value.bits[i] = ProceduralApi::IsFloatType(input->type) ? Value::Floats(float(values[i])).bits[0] : uint32_t(values[i]);
    // Keyed by UID, so setting the same input again replaces the earlier constant.
    handle->constants[uid] = value;
    return Substance_Error_None;
}

unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned int mode, unsigned int uid)
{
    if (!handle)
        return Substance_Error_InvalidArgument;
    // The uid argument is ignored here. Clearing does not mean linking nothing: an empty selection
    // links the full set of outputs.
    if (mode == Substance_Linker_Select_UnselectAll)
    {
        handle->selection.clear();
        return Substance_Error_None;
    }
    if (mode != Substance_Linker_Select_Select)
        return Substance_Error_BadFlags;
    if (!IsOutput(*handle, uid))
        return Substance_Error_UnknownUid;
    // Selecting twice is accepted but stored once, since Build adds an output per entry and would
    // otherwise list it twice.
    if (std::find(handle->selection.begin(), handle->selection.end(), uid) == handle->selection.end())
        handle->selection.push_back(uid);
    return Substance_Error_None;
}

// The bytes handed out belong to the handle: they last until the next link on it or until it is
// destroyed.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size)
{
    if (!handle || !bytes || !size)
        return Substance_Error_InvalidArgument;
    if (handle->prototypes.empty())
        return Substance_Error_NothingToLink;
    const std::vector<uint8_t> linked = ProceduralLink::WriteLinkedGraph(GraphBuilder(*handle).Build());
    // Rounds up to whole 8-byte words and zeroes the padding: 45 bytes take 6 words, or 48 bytes,
    // while *size still reports 45.
    handle->linked.assign((linked.size() + 7) / 8, 0);
    std::copy(linked.begin(), linked.end(), reinterpret_cast<uint8_t*>(handle->linked.data()));
    *bytes = handle->linked.data();
    *size = linked.size();
    return Substance_Error_None;
}

unsigned int substanceLinkerDestroyHandle(SubstanceLinkerHandle* handle)
{
    return ProceduralApi::DestroyChecked(handle);
}

unsigned int substanceLinkerDestroyContext(SubstanceLinkerContext* context)
{
    return ProceduralApi::DestroyChecked(context);
}

} // extern "C"
