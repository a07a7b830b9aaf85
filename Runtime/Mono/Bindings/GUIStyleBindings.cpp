// The record bindings of KyvexEngine.GUIStyle and KyvexEngine.RectOffset:
// each script object owns its native record through its first field
// (`nativePtr`) from Init until Cleanup. A RectOffset handed out by a style
// points into the style's record and is never cleaned up by itself.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
template<class Record>
Record*& NativeRecordField(ScriptingObjectPtr self)
{
    return *reinterpret_cast<Record**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

template<class Record>
void InitRecord(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    NativeRecordField<Record>(self) = new Record();
}

template<class Record>
void CleanupRecord(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    delete NativeRecordField<Record>(self);
    NativeRecordField<Record>(self) = nullptr;
}
}

void RegisterGUIStyleBindings()
{
    ScriptingAddInternalCall("KyvexEngine.GUIStyle::Init", SCRIPTING_BINDING(InitRecord<GUIStyle>));
    ScriptingAddInternalCall("KyvexEngine.GUIStyle::Cleanup", SCRIPTING_BINDING(CleanupRecord<GUIStyle>));
    ScriptingAddInternalCall("KyvexEngine.RectOffset::Init", SCRIPTING_BINDING(InitRecord<RectOffset>));
    ScriptingAddInternalCall("KyvexEngine.RectOffset::Cleanup", SCRIPTING_BINDING(CleanupRecord<RectOffset>));
}
