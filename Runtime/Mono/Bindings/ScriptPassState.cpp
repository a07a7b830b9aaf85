#include "Runtime/Mono/Bindings/ScriptPassState.h"

ScriptPassState& GetScriptPassState()
{
    static ScriptPassState state;
    return state;
}
