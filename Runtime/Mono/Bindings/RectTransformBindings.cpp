// Bindings of KyvexEngine.RectTransform: the layout rectangle and the five
// layout values. Getters copy the stored values; the setters ignore a value
// approximately equal to the stored one and otherwise lay the rectangle and
// its children out again.
#include <string>

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Player/Transform/RectTransform.h"

namespace
{
using UI::RectTransform;

// The rectangle is returned through an out pointer, so the caller must pass storage for a whole
// Rectf.
void RectTransform_get_rect(ScriptingObjectPtr self, Rectf* out)
{
    *out = ScriptingGetNativeReceiver<RectTransform>(self).GetRect();
}

// One body serves the five Vector2f getters. The member function is a template argument, so each
// instantiation is a plain function with its own address, which the table needs because an entry
// carries nothing but a name and a pointer. The getter returns a reference, and the assignment
// copies the value, so no pointer into the transform reaches the script.
template <const Vector2f& (RectTransform::*Get)() const>
void GetValue(ScriptingObjectPtr self, Vector2f* out)
{
    *out = (ScriptingGetNativeReceiver<RectTransform>(self).*Get)();
}

// Counterpart of GetValue for the setters. The value is dereferenced without a test, so the
// pointer must be valid.
template <void (RectTransform::*Set)(const Vector2f&)>
void SetValue(ScriptingObjectPtr self, const Vector2f* value)
{
    (ScriptingGetNativeReceiver<RectTransform>(self).*Set)(*value);
}
}

void RegisterRectTransformBindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"INTERNAL_get_rect", SCRIPTING_BINDING(RectTransform_get_rect)},
        {"INTERNAL_get_anchorMin", SCRIPTING_BINDING(GetValue<&RectTransform::GetAnchorMin>)},
        {"INTERNAL_set_anchorMin", SCRIPTING_BINDING(SetValue<&RectTransform::SetAnchorMin>)},
        {"INTERNAL_get_anchorMax", SCRIPTING_BINDING(GetValue<&RectTransform::GetAnchorMax>)},
        {"INTERNAL_set_anchorMax", SCRIPTING_BINDING(SetValue<&RectTransform::SetAnchorMax>)},
        {"INTERNAL_get_anchoredPosition", SCRIPTING_BINDING(GetValue<&RectTransform::GetAnchoredPosition>)},
        {"INTERNAL_set_anchoredPosition", SCRIPTING_BINDING(SetValue<&RectTransform::SetAnchoredPosition>)},
        {"INTERNAL_get_sizeDelta", SCRIPTING_BINDING(GetValue<&RectTransform::GetSizeDelta>)},
        {"INTERNAL_set_sizeDelta", SCRIPTING_BINDING(SetValue<&RectTransform::SetSizeDelta>)},
        {"INTERNAL_get_pivot", SCRIPTING_BINDING(GetValue<&RectTransform::GetPivot>)},
        {"INTERNAL_set_pivot", SCRIPTING_BINDING(SetValue<&RectTransform::SetPivot>)},
    };
    // The class prefix is added here, so the pivot getter registers as
    // KyvexEngine.RectTransform::INTERNAL_get_pivot. The joined string is a temporary, and its
    // c_str() pointer is valid only until the call returns.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.RectTransform::") + binding.name).c_str(), binding.function);
}
