// Bindings of KyvexEngine.Texture, the part every texture kind shares: the
// data size, the sampler settings (each re-applied to the device only when
// it changes), the texel size and the device's native texture name.
#include <string>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Turns the script object into its native Texture. The bindings below all start here, so a null or
// destroyed receiver raises before any texture state is read or changed, and none of them tests
// for null itself.
Texture& Self(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Texture>(self); }

int Texture_GetWidth(ScriptingObjectPtr texture) { return Self(texture).GetDataWidth(); }
int Texture_GetHeight(ScriptingObjectPtr texture) { return Self(texture).GetDataHeight(); }
void Texture_set_filterMode(ScriptingObjectPtr self, int mode) { Self(self).SetFilterMode(mode); }
int Texture_get_anisoLevel(ScriptingObjectPtr self) { return Self(self).GetAnisoLevel(); }
void Texture_set_anisoLevel(ScriptingObjectPtr self, int level) { Self(self).SetAnisoLevel(level); }
void Texture_set_wrapMode(ScriptingObjectPtr self, int mode) { Self(self).SetWrapMode(mode); }

// The two floats go back through out instead of a return value, so the managed declaration must
// pass a valid Vector2f to fill.
void Texture_get_texelSize(ScriptingObjectPtr self, Vector2f* out)
{
    // The receiver is resolved once for both components; if that raises, out is left unwritten.
    const Texture& texture = Self(self);
    *out = Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY());
}

// The cast fixes the script's view of the device name as a plain int.
int Texture_GetNativeTextureID(ScriptingObjectPtr self) { return static_cast<int>(Self(self).GetNativeTextureID()); }
} // namespace

void RegisterTextureBindings()
{
    const struct
    {
        // Bare method name; the loop below puts the class in front.
        const char* name;
        // Untyped, so the compiler cannot compare a function's parameters with its managed
        // declaration.
        const void* function;
    } bindings[] = {
        {"Internal_GetWidth", SCRIPTING_BINDING(Texture_GetWidth)},
        {"Internal_GetHeight", SCRIPTING_BINDING(Texture_GetHeight)},
        {"set_filterMode", SCRIPTING_BINDING(Texture_set_filterMode)},
        {"get_anisoLevel", SCRIPTING_BINDING(Texture_get_anisoLevel)},
        {"set_anisoLevel", SCRIPTING_BINDING(Texture_set_anisoLevel)},
        {"set_wrapMode", SCRIPTING_BINDING(Texture_set_wrapMode)},
        {"INTERNAL_get_texelSize", SCRIPTING_BINDING(Texture_get_texelSize)},
        {"GetNativeTextureID", SCRIPTING_BINDING(Texture_GetNativeTextureID)},
    };
    // "get_anisoLevel" is registered as "KyvexEngine.Texture::get_anisoLevel". The joined string
    // is a temporary that lives only until the call ends.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Texture::") + binding.name).c_str(), binding.function);
}
