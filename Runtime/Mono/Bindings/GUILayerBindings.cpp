// Bindings of KyvexEngine.GUILayer: the hit test of the GUI elements a
// camera draws, at a screen position (x and y of the vector).
#include <string>

#include "Runtime/Camera/GUILayer/GUIElement.h"
#include "Runtime/Camera/GUILayer/GUILayer.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
ScriptingObjectPtr GUILayer_HitTest(ScriptingObjectPtr self, const Vector3f* position)
{
    GUILayer& layer = ScriptingGetNativeReceiver<GUILayer>(self);
    return ScriptingWrapperFor(layer.HitTest(position->x, position->y));
}
} // namespace

void RegisterGUILayerBindings()
{
    ScriptingAddInternalCall((std::string("KyvexEngine.GUILayer::") + "INTERNAL_CALL_HitTest").c_str(),
                             SCRIPTING_BINDING(GUILayer_HitTest));
}
