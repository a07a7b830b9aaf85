// Bindings of KyvexEngine.ComputeBuffer: the managed buffer keeps its native
// buffer's address in its first field; the managed side clears it after
// DestroyBuffer. Main thread (DestroyBuffer also from the finaliser thread).
#include <cstdint>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/Bindings/ScriptBlitObserver.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
// A size the device cannot hold leaves the field null (logged).
void ComputeBuffer_InitBuffer(ScriptingObjectPtr buffer, int count, int stride, int type)
{
    ScriptingNullCheckArgument(buffer);
    ManagedNativePointerField<ComputeBuffer>(buffer) = ComputeBuffer::Create(count, stride, uint32_t(type));
}

void ComputeBuffer_DestroyBuffer(ScriptingObjectPtr buffer)
{
    delete ManagedNativePointer<ComputeBuffer>(buffer);
}

// Copies whole elements, never more than the buffer holds; a null array
// hands on no data, which copies nothing.
void ComputeBuffer_InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int elementSize)
{
    ComputeBuffer* buffer = ManagedNativePointer<ComputeBuffer>(self);
    if (buffer == nullptr)
        ScriptingRaiseNullException("GetRef");
    const size_t bytes = elementSize > 0 ? size_t(elementSize) * ScriptingArrayLength(data) : 0;
    buffer->SetData(data ? ScriptingArrayElementAddress(data, 0, elementSize) : nullptr, bytes);
}

void ComputeBuffer_CopyCount(ScriptingObjectPtr source, ScriptingObjectPtr destination, int destinationOffset)
{
    ScriptBlitEvent event;
    event.kind = ScriptBlitEvent::kCopyCount;
    event.buffer = ManagedNativePointer<ComputeBuffer>(source);
    event.otherBuffer = ManagedNativePointer<ComputeBuffer>(destination);
    event.offset = destinationOffset;
    ReportScriptBlit(event);
    ComputeBuffer::CopyCount(ManagedNativePointer<ComputeBuffer>(source), ManagedNativePointer<ComputeBuffer>(destination),
                             uint32_t(destinationOffset));
}
}

void RegisterComputeBufferBindings()
{
    ScriptingAddInternalCall("KyvexEngine.ComputeBuffer::InitBuffer", SCRIPTING_BINDING(ComputeBuffer_InitBuffer));
    ScriptingAddInternalCall("KyvexEngine.ComputeBuffer::DestroyBuffer", SCRIPTING_BINDING(ComputeBuffer_DestroyBuffer));
    ScriptingAddInternalCall("KyvexEngine.ComputeBuffer::InternalSetData", SCRIPTING_BINDING(ComputeBuffer_InternalSetData));
    ScriptingAddInternalCall("KyvexEngine.ComputeBuffer::CopyCount", SCRIPTING_BINDING(ComputeBuffer_CopyCount));
}
