/*
 * Turns a script's string into UTF-8 and interns it in the property-name registry; null skips
 * both.
 */
#include "Runtime/Mono/ScriptingPropertyID.h"

#include <string>

#include "Runtime/Shaders/FastPropertyName.h"

int32_t ScriptingStringToPropertyID(ICallString name)
{
    if (name.IsNull())
        return kPropertyNameNotInitialised;
    const std::string text = name.ToUTF8();
    return FastPropertyName::GetOrCreateIndex(text.c_str());
}
