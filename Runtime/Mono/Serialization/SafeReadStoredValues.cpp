#include "Runtime/Mono/Serialization/SafeReadStoredValues.h"

#include "Runtime/Mono/Serialization/ScriptFieldRuntime.h"

void SafeReadStoredClassArray(SafeReadTransfer& transfer, ScriptingArrayRef& ref, ScriptingClassPtr elementClass,
                              const char* elementClassName, const SerializationCommand* first, const SerializationCommand* last,
                              const SerializationExecutionContext& context)
{
    SInt32 size = ref.count < 0 ? 0 : ref.count;
    if (!transfer.BeginArrayTransfer("Array", "Array", size))
        return;
    if (!transfer.ArrayCountFits(size))
        size = 0;
    ResizeScriptingArrayRef(ref, elementClass, size);
    // Every element gets its object (a null class element a new one), also
    // those past a point where the data was found damaged, which read nothing.
    for (int i = 0; i < size; ++i)
    {
        const SerializationExecutionContext element = GetClassArrayElementContext(ref, elementClass, i, context);
        if (transfer.BeginTransfer("data", elementClassName, nullptr, true) == kFieldNotFound)
            continue;
        ExecuteCommandRange(first, last, element);
        transfer.EndTransfer();
    }
    transfer.EndArrayTransfer();
}
