/*
 * Gives every linker and engine operation declared in the kit's header a body that answers one
 * fixed failure status. No argument is read or written and no state is kept, so the order of calls
 * makes no difference and null pointers change nothing. The create and init operations leave the
 * caller's pointer as it was, so a caller has to test the status before using it.
 */
#include "Kits/Procedural/Procedural.h"

// Operations not built yet answer this code.
namespace
{
// Lies outside the SubstanceError codes, which end at 16, so a caller can tell this answer from
// the failures listed there. Being non-zero, it also counts as a failure in a plain test against
// Substance_Error_None.
constexpr unsigned int kNotImplemented = 99;
}

extern "C" {

unsigned int substanceLinkerCreateContext(SubstanceLinkerContext** context, unsigned int version, unsigned int platform)
{
    return kNotImplemented;
}

unsigned int substanceLinkerSetCallback(SubstanceLinkerContext* context, unsigned int type, void* function)
{
    return kNotImplemented;
}

unsigned int substanceLinkerCreateHandle(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    return kNotImplemented;
}

unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes, size_t size)
{
    return kNotImplemented;
}

// *uid keeps the value the caller gave it, so after this status it does not name a new output for
// substanceLinkerHandleSelectOutputs.
unsigned int substanceLinkerHandleAddShuffledOutput(SubstanceLinkerHandle* handle, unsigned int* uid, unsigned int pixelFormat, unsigned int mipmapCount, unsigned int layout, const SubstanceLinkerShuffle* description)
{
    return kNotImplemented;
}

unsigned int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned int uid, const int values[4])
{
    return kNotImplemented;
}

unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned int mode, unsigned int uid)
{
    return kNotImplemented;
}

// *bytes and *size are not written, so they hold whatever the caller initialised them with and
// describe no linked binary.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size)
{
    return kNotImplemented;
}

unsigned int substanceLinkerDestroyHandle(SubstanceLinkerHandle* handle)
{
    return kNotImplemented;
}

unsigned int substanceLinkerDestroyContext(SubstanceLinkerContext* context)
{
    return kNotImplemented;
}

unsigned int substanceEngineCreateContext(SubstanceContext** context, void* owner, unsigned int version, unsigned int reserved)
{
    return kNotImplemented;
}

unsigned int substanceEngineSetCallback(SubstanceContext* context, unsigned int type, void* function)
{
    return kNotImplemented;
}

unsigned int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* binary, size_t size, void* reserved)
{
    return kNotImplemented;
}

unsigned int substanceHandleDescribeInput(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* desc)
{
    return kNotImplemented;
}

unsigned int substanceHandleSetInput(SubstanceHandle* handle, unsigned int flags, unsigned int index, unsigned int type, const void* value, void* reserved)
{
    return kNotImplemented;
}

unsigned int substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids, unsigned int count, void* reserved)
{
    return kNotImplemented;
}

unsigned int substanceHandleSetResources(SubstanceHandle* handle, unsigned int flags, const SubstanceHardResources* resources, void* reserved, unsigned int reservedCount)
{
    return kNotImplemented;
}

// No callback runs from here, so code that takes its outputs inside the completion callback is not
// reached.
unsigned int substanceHandleCompute(SubstanceHandle* handle, unsigned int flags)
{
    return kNotImplemented;
}

unsigned int substanceHandleDescribeOutput(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc* desc)
{
    return kNotImplemented;
}

// texture->buffer is not filled in, so the caller receives no block to free.
unsigned int substanceHandleTakeOutputs(SubstanceHandle* handle, unsigned int flags, unsigned int uid, unsigned int count, SubstanceTexture* texture)
{
    return kNotImplemented;
}

unsigned int substanceHandleFlushQueue(SubstanceHandle* handle)
{
    return kNotImplemented;
}

unsigned int substanceHandleDestroy(SubstanceHandle* handle)
{
    return kNotImplemented;
}

unsigned int substanceEngineDestroyContext(SubstanceContext* context)
{
    return kNotImplemented;
}

} // extern "C"
