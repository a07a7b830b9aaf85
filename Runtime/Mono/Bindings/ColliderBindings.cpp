// Bindings of KyvexEngine.Collider: the enabled switch.
#include <cstdint>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics/Collider.h"

namespace
{
// A dead collider raises through the receiver lookup before anything is switched.
void Collider_set_enabled(ScriptingObjectPtr self, uint8_t enabled)
{
    ScriptingGetNativeReceiver<Collider>(self).SetEnabled(enabled != 0);
}
}

// The setter is the only member bound here, so it needs no table.
void RegisterColliderBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Collider::set_enabled", SCRIPTING_BINDING(Collider_set_enabled));
}
