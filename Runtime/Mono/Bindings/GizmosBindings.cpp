// Bindings of KyvexEngine.Gizmos. The player draws no gizmos: the calls
// exist so scripts written for an editor run unchanged, and each does nothing.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
void Gizmos_Ignore(const void*, const void*) {}
void Gizmos_IgnoreValue(const void*) {}
} // namespace

void RegisterGizmosBindings()
{
    for (const char* name : {"KyvexEngine.Gizmos::INTERNAL_CALL_DrawLine", "KyvexEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
                             "KyvexEngine.Gizmos::INTERNAL_CALL_DrawCube"})
        ScriptingAddInternalCall(name, SCRIPTING_BINDING(Gizmos_Ignore));
    for (const char* name : {"KyvexEngine.Gizmos::INTERNAL_set_color", "KyvexEngine.Gizmos::INTERNAL_set_matrix"})
        ScriptingAddInternalCall(name, SCRIPTING_BINDING(Gizmos_IgnoreValue));
}
