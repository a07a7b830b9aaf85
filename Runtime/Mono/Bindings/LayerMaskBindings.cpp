// Bindings of KyvexEngine.LayerMask: layer numbers and names through the tag
// manager. An index outside 0..31 logs and names nothing; an unknown name
// is layer -1.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/Tags/TagManager.h"

namespace
{
ScriptingStringPtr LayerMask_LayerToName(int layer)
{
    return ScriptingStringNew(GetTagManager().LayerToName(layer).c_str());
}

int LayerMask_NameToLayer(ScriptingStringPtr name)
{
    return GetTagManager().NameToLayer(ScriptingStringToUTF8(name));
}
} // namespace

void RegisterLayerMaskBindings()
{
    ScriptingAddInternalCall("KyvexEngine.LayerMask::LayerToName", SCRIPTING_BINDING(LayerMask_LayerToName));
    ScriptingAddInternalCall("KyvexEngine.LayerMask::NameToLayer", SCRIPTING_BINDING(LayerMask_NameToLayer));
}
