// Stand-ins for the rendering, display and Game Center bindings that the
// rendering and social tables call, so that the managed computations can be
// checked before the engine's own bindings land. Each stand-in records its
// call and arguments as one line of text ("Name a b c"), which the tables
// read back through KyvexEngineTests.CallLog::Take.
//
// Kept state: textures and render textures with a size (and, for render
// textures, a format), materials with float and colour properties by ID,
// property IDs by name, layer names, the Game Center login, and leaderboard
// requests numbered from 1 (only request 1 reports loading).
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

// Named, so that a unity build with the other stand-ins keeps the sets apart.
namespace RenderingStandIns
{
struct Color
{
    float r, g, b, a;
};

// Filled and read through pointers from managed code, so the order and size of its members are
// fixed by the managed record.
struct RenderBuffer
{
    int32_t renderTextureInstanceID;
    void* buffer;
};

// The native side of a texture, render texture or material wrapper.
struct FakeAsset
{
    int width = 0, height = 0;
    // Stored for 2D textures as well, though the getter is registered for render textures alone.
    int format = 0;
    std::map<int, Color> colors;  // by property ID
    std::map<int, float> floats;  // by property ID
};

std::vector<std::unique_ptr<FakeAsset>> g_Assets;  // kept for the process
std::string g_Calls;
// Raised by two before use, so the first asset gets 9002 and the next 9004.
int g_NextInstanceID = 9000;
// Handed on as the plain number the fixture gave, with no range check.
int g_ColorSpace = 0;
bool g_Authenticated = false;
// Stored in the native pointer field of a leaderboard, so it starts at 1: a 0 there would be the
// same as no native object.
intptr_t g_NextRequest = 1;

void Record(const std::string& line) { g_Calls += line + "\n"; }

// The %g format keeps six significant digits and drops trailing zeros: 1 gives "1", 0.5 gives
// "0.5" and a third gives "0.333333". Expected lines have to be written in this form.
std::string Text(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Red, green, blue, alpha, so opaque red reads "1 0 0 1".
std::string Text(const Color& c) { return Text(c.r) + " " + Text(c.g) + " " + Text(c.b) + " " + Text(c.a); }

// Gives the wrapper a fresh native side and an ID, and returns the asset to be filled in. The
// reference holds while g_Assets grows, since the vector owns each asset through a pointer.
FakeAsset& Attach(ScriptingObjectPtr wrapper)
{
    g_Assets.push_back(std::make_unique<FakeAsset>());
    ScriptingObjectSetInstanceID(wrapper, g_NextInstanceID += 2);
    ScriptingObjectSetCachedPtr(wrapper, g_Assets.back().get());
    return *g_Assets.back();
}

ScriptingStringPtr CallLog_Take()
{
    // Made before the clear, which would wipe the characters that c_str points to.
    ScriptingStringPtr text = ScriptingStringNew(g_Calls.c_str());
    g_Calls.clear();
    return text;
}

void RenderingFixture_SetColorSpace(int space) { g_ColorSpace = space; }
void RenderingFixture_SetAuthenticated(uint8_t authenticated) { g_Authenticated = authenticated; }

// Displays: activation is recorded; the mouse position comes back as given, on display 2.
void Display_ActivateDisplayImpl(void* display, int width, int height, int rate)
{
    // The display pointer is printed as a decimal number, so a null display shows as 0.
    Record("Activate " + std::to_string(intptr_t(display)) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
           std::to_string(rate));
}

int Display_RelativeMouseAtImpl(int x, int y, int* rx, int* ry)
{
    *rx = x;
    *ry = y;
    return 2;
}

// Compute buffers: a buffer is any non-null address; freeing one is recorded.
void ComputeBuffer_InitBuffer(ScriptingObjectPtr self, int, int, int) { ManagedNativePointerField<void>(self) = &g_Calls; }

void ComputeBuffer_DestroyBuffer(ScriptingObjectPtr self)
{
    // Releasing a buffer twice, or one that was never made, finds null here and records nothing,
    // so the log shows one "FreeBuffer" for each real release.
    if (ManagedNativePointerField<void>(self) != nullptr)
        Record("FreeBuffer");
    // Resets the field so that a later release is seen as a repeat.
    ManagedNativePointerField<void>(self) = nullptr;
}

// Meshes: the list forms record the count and capacity of the list they were handed.
void Mesh_Internal_Create(ScriptingObjectPtr self) { Attach(self); }

// Reads an int field of a managed list straight from memory. For a reference object the field
// offset already counts the object header, so it is added to the object's address as it stands.
int ListField(ScriptingObjectPtr list, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(ScriptingObjectGetClass(list), name);
    return *reinterpret_cast<int*>(reinterpret_cast<char*>(list) + ScriptingFieldGetOffset(field));
}

// A list with 3 elements in an array of 4 gives "3/4", which shows spare capacity being handed
// over along with the count. The elements are not read, so their type does not matter.
std::string ListText(ScriptingObjectPtr list)
{
    if (list == nullptr)
        return "null";
    // The field holds a reference to the array, so this reads a pointer, where ListField reads an
    // int.
    ScriptingArrayPtr items = *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(list) +
                                                                    ScriptingFieldGetOffset(ScriptingGenericListItemsField(ScriptingObjectGetClass(list))));
    return std::to_string(ListField(list, "_size")) + "/" + std::to_string(ScriptingArrayLength(items));
}

// The mesh itself is neither resolved nor changed; the record is all that is left of the call.
void Mesh_SetVerticesInternal(ScriptingObjectPtr, ScriptingObjectPtr list) { Record("SetVertices " + ListText(list)); }
// A full list of 4 on channel 1 with dimension 2 gives "SetUV 4/4 1 2".
void Mesh_SetUVInternal(ScriptingObjectPtr, ScriptingObjectPtr list, int channel, int dimension)
{
    Record("SetUV " + ListText(list) + " " + std::to_string(channel) + " " + std::to_string(dimension));
}
void Mesh_SetTrianglesInternal(ScriptingObjectPtr, ScriptingObjectPtr list, int submesh)
{
    Record("SetTriangles " + ListText(list) + " " + std::to_string(submesh));
}

// Textures.
int Texture_GetWidth(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeAsset>(self).width; }
// Registered for render textures too, which works because they keep their size in the same
// FakeAsset fields.
int Texture_GetHeight(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeAsset>(self).height; }

// Size and format are stored as well as recorded, so the width and height getters agree with the
// arguments given here.
void Texture2D_Internal_Create(ScriptingObjectPtr self, int width, int height, int format, uint8_t mipmap, uint8_t linear, void* native)
{
    FakeAsset& texture = Attach(self);
    texture.width = width;
    texture.height = height;
    texture.format = format;
    // The two byte flags widen to int, so they print as numbers and not as characters. A null
    // native pointer prints as 0.
    Record("CreateTexture2D " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(format) + " " +
           std::to_string(mipmap) + " " + std::to_string(linear) + " " + std::to_string(intptr_t(native)));
}

ScriptingArrayPtr Texture2D_GetPixels(ScriptingObjectPtr, int x, int y, int width, int height, int mip)
{
    Record("GetPixels " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
           std::to_string(mip));
    // No pixels are made up; what can be checked is the region and mip level in the record.
    return nullptr;
}

// Makes no render texture and returns null. The record shows the six arguments as they arrive
// here, in parameter order.
ScriptingObjectPtr RenderTexture_GetTemporary(int width, int height, int depth, int format, int readWrite, int antiAliasing)
{
    Record("GetTemporary " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(depth) + " " +
           std::to_string(format) + " " + std::to_string(readWrite) + " " + std::to_string(antiAliasing));
    return nullptr;
}

// Has to run before width, height or format is set, because those setters need the native side
// attached here. All three start at 0.
void RenderTexture_Create(ScriptingObjectPtr self) { Attach(self); }
void RenderTexture_SetWidth(ScriptingObjectPtr self, int width) { ScriptingGetNativeReceiver<FakeAsset>(self).width = width; }
void RenderTexture_SetHeight(ScriptingObjectPtr self, int height) { ScriptingGetNativeReceiver<FakeAsset>(self).height = height; }
// Recorded and not stored, unlike width, height and format.
void RenderTexture_SetDepth(ScriptingObjectPtr, int depth) { Record("SetDepth " + std::to_string(depth)); }
void RenderTexture_SetFormat(ScriptingObjectPtr self, int format) { ScriptingGetNativeReceiver<FakeAsset>(self).format = format; }
int RenderTexture_GetFormat(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<FakeAsset>(self).format; }
void RenderTexture_SetSRGB(ScriptingObjectPtr, uint8_t sRGB) { Record("SetSRGBReadWrite " + std::to_string(sRGB)); }
int QualitySettings_ActiveColorSpace() { return g_ColorSpace; }

// A texture without native object leaves the record as it is.
void RenderTexture_GetColorBuffer(ScriptingObjectPtr self, RenderBuffer* buffer)
{
    // This lookup can give null, unlike the receiver lookup of the other getters, so a wrapper
    // without a native side is passed over quietly.
    if (FakeAsset* texture = ScriptingGetNativeObject<FakeAsset>(self))
        *buffer = RenderBuffer{ScriptingObjectGetInstanceID(self), texture};
}

void Graphics_SetNullRT() { Record("SetNullRT"); }

void Graphics_SetRTSimple(RenderBuffer* color, RenderBuffer* depth, int mip, int face)
{
    // The first number is 1 if both buffers carry the same texture ID. Colour and depth buffers
    // are filled by one function, so a pair from one render texture with mip 0 and face 0 gives
    // "SetRT 1 0 0".
    Record("SetRT " + std::to_string(color->renderTextureInstanceID == depth->renderTextureInstanceID) + " " + std::to_string(mip) + " " +
           std::to_string(face));
}

// The depth flag comes before the colour flag. Clearing both to opaque black with depth 1 gives
// "Clear 1 1 0 0 0 1 1".
void GL_Clear(uint8_t clearDepth, uint8_t clearColor, Color* color, float depth)
{
    Record("Clear " + std::to_string(clearDepth) + " " + std::to_string(clearColor) + " " + Text(*color) + " " + Text(depth));
}

// Names have to match exactly, letter case included: "Water" gives 4, while "water" gives -1 like
// any other name not listed.
int LayerMask_NameToLayer(ICallString name)
{
    static const std::map<std::string, int> kLayers = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    auto found = kLayers.find(name.ToUTF8());
    return found != kLayers.end() ? found->second : -1;
}

// Materials: property IDs from 100 in the order names are first seen.
int Shader_PropertyToID(ICallString name)
{
    // Static, so a name keeps its ID for the whole process. Which number it gets depends on the
    // names asked for earlier, so expected values should not rest on a fixed ID.
    static std::map<std::string, int> ids;
    // The number is worked out from the size before insertion: the first name gets 100, the second
    // 101. For a known name emplace changes nothing and gives back the entry that is already
    // there.
    return ids.emplace(name.ToUTF8(), 100 + int(ids.size())).first->second;
}

// The shader is ignored, so each material starts with no properties whatever it was made from.
void Material_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr) { Attach(self); }
void Material_SetColor(ScriptingObjectPtr self, int id, Color* color) { ScriptingGetNativeReceiver<FakeAsset>(self).colors[id] = *color; }
// Indexing with an ID that was never set adds an entry of zeros, so the result is 0 0 0 0 and not
// an error.
Color Material_GetColor(ScriptingObjectPtr self, int id) { return ScriptingGetNativeReceiver<FakeAsset>(self).colors[id]; }
// Floats and colours sit in separate maps, so setting one leaves the other alone even under the
// same ID.
void Material_SetFloat(ScriptingObjectPtr self, int id, float value) { ScriptingGetNativeReceiver<FakeAsset>(self).floats[id] = value; }
// Reads 0 for an ID that was never set.
float Material_GetFloat(ScriptingObjectPtr self, int id) { return ScriptingGetNativeReceiver<FakeAsset>(self).floats[id]; }

void SphericalHarmonics_Clear(float* sh)
{
    // Nine coefficients for each of three colour channels make 27 floats, and the caller's buffer
    // has to hold all of them.
    for (int i = 0; i < 27; ++i)
        sh[i] = 0;
}

// Adds nothing to any coefficients. Just the colour is recorded; the other two pointers go unused.
void SphericalHarmonics_AddDirectionalLight(void*, Color* color, float*) { Record("AddDirectionalLight " + Text(*color)); }

// Game Center: the login is the fixture's; every request is recorded.
uint8_t GameCenter_Authenticated() { return g_Authenticated; }
// The user's name, ID and age flag are fixed and do not depend on whether the fixture reports a
// login.
ScriptingStringPtr GameCenter_UserName() { return ScriptingStringNew("Kim"); }
ScriptingStringPtr GameCenter_UserID() { return ScriptingStringNew("G:1"); }
uint8_t GameCenter_Underage() { return 1; }
ScriptingObjectPtr GameCenter_UserImage() { return nullptr; }
// Recording the request does not log anyone in; g_Authenticated changes through
// RenderingFixture_SetAuthenticated.
void GameCenter_Authenticate() { Record("Authenticate"); }
// The load requests end with their record: no results are handed back from here.
void GameCenter_LoadAchievementDescriptions() { Record("LoadAchievementDescriptions"); }
void GameCenter_LoadFriends() { Record("LoadFriends"); }
void GameCenter_LoadAchievements() { Record("LoadAchievements"); }
// A score of 100 for the board "main" gives "ReportScore 100 main".
void GameCenter_ReportScore(int64_t score, ICallString board) { Record("ReportScore " + std::to_string(score) + " " + board.ToUTF8()); }

void Leaderboard_LoadScores(ScriptingObjectPtr self, ICallString id, int from, int count, int userScope, int timeScope)
{
    // The request number goes where a native pointer would be kept. It is compared in
    // Leaderboard_Loading and never followed as an address.
    ManagedNativePointerField<void>(self) = reinterpret_cast<void*>(g_NextRequest++);
    Record("LoadScores " + id.ToUTF8() + " " + std::to_string(from) + " " + std::to_string(count) + " " + std::to_string(userScope) + " " +
           std::to_string(timeScope));
}

void Leaderboard_LoadScoresWithUsers(ScriptingObjectPtr self, ICallString id, int timeScope, ScriptingArrayPtr userIDs)
{
    // Draws on the same counter as Leaderboard_LoadScores, so both kinds of request are numbered
    // in one sequence.
    ManagedNativePointerField<void>(self) = reinterpret_cast<void*>(g_NextRequest++);
    std::string users;
    // The IDs "a" and "b" come out as "a,b". With an empty array the record ends in the space
    // after the time scope.
    for (size_t i = 0; i < ScriptingArrayLength(userIDs); ++i)
        users += (i ? "," : "") + ScriptingStringToUTF8(ScriptingArrayGetObject(userIDs, i));
    Record("LoadScoresWithUsers " + id.ToUTF8() + " " + std::to_string(timeScope) + " " + users);
}

// True for the first request of the process, until its leaderboard is disposed or makes another
// request. Request 2 and later ones report that they are not loading.
uint8_t Leaderboard_Loading(ScriptingObjectPtr self) { return ManagedNativePointerField<void>(self) == reinterpret_cast<void*>(1); }
// Clears the number, so a disposed leaderboard no longer counts as loading. Nothing is recorded.
void Leaderboard_Dispose(ScriptingObjectPtr self) { ManagedNativePointerField<void>(self) = nullptr; }
}

// Has to run before managed code calls any of the methods named in the table.
void RegisterRenderingTestBindings()
{
    using namespace RenderingStandIns;
    // Functions are held as untyped addresses, so the compiler cannot compare them with the
    // managed declarations: parameters and results have to be kept in step by hand. One function
    // may stand behind several names, as the size getters and GetColorBuffer do.
    const std::pair<const char*, const void*> bindings[] = {
        {"KyvexEngineTests.CallLog::Take", SCRIPTING_BINDING(CallLog_Take)},
        {"KyvexEngineTests.RenderingFixture::SetColorSpace", SCRIPTING_BINDING(RenderingFixture_SetColorSpace)},
        {"KyvexEngineTests.RenderingFixture::SetAuthenticated", SCRIPTING_BINDING(RenderingFixture_SetAuthenticated)},
        {"KyvexEngine.Display::ActivateDisplayImpl", SCRIPTING_BINDING(Display_ActivateDisplayImpl)},
        {"KyvexEngine.Display::RelativeMouseAtImpl", SCRIPTING_BINDING(Display_RelativeMouseAtImpl)},
        {"KyvexEngine.ComputeBuffer::InitBuffer", SCRIPTING_BINDING(ComputeBuffer_InitBuffer)},
        {"KyvexEngine.ComputeBuffer::DestroyBuffer", SCRIPTING_BINDING(ComputeBuffer_DestroyBuffer)},
        {"KyvexEngine.Mesh::Internal_Create", SCRIPTING_BINDING(Mesh_Internal_Create)},
        {"KyvexEngine.Mesh::SetVerticesInternal", SCRIPTING_BINDING(Mesh_SetVerticesInternal)},
        {"KyvexEngine.Mesh::SetUVInternal", SCRIPTING_BINDING(Mesh_SetUVInternal)},
        {"KyvexEngine.Mesh::SetTrianglesInternal", SCRIPTING_BINDING(Mesh_SetTrianglesInternal)},
        {"KyvexEngine.Texture::Internal_GetWidth", SCRIPTING_BINDING(Texture_GetWidth)},
        {"KyvexEngine.Texture::Internal_GetHeight", SCRIPTING_BINDING(Texture_GetHeight)},
        {"KyvexEngine.Texture2D::Internal_Create", SCRIPTING_BINDING(Texture2D_Internal_Create)},
        {"KyvexEngine.Texture2D::GetPixels", SCRIPTING_BINDING(Texture2D_GetPixels)},
        {"KyvexEngine.RenderTexture::GetTemporary", SCRIPTING_BINDING(RenderTexture_GetTemporary)},
        {"KyvexEngine.RenderTexture::Internal_CreateRenderTexture", SCRIPTING_BINDING(RenderTexture_Create)},
        {"KyvexEngine.RenderTexture::Internal_GetWidth", SCRIPTING_BINDING(Texture_GetWidth)},
        {"KyvexEngine.RenderTexture::Internal_GetHeight", SCRIPTING_BINDING(Texture_GetHeight)},
        {"KyvexEngine.RenderTexture::Internal_SetWidth", SCRIPTING_BINDING(RenderTexture_SetWidth)},
        {"KyvexEngine.RenderTexture::Internal_SetHeight", SCRIPTING_BINDING(RenderTexture_SetHeight)},
        {"KyvexEngine.RenderTexture::set_depth", SCRIPTING_BINDING(RenderTexture_SetDepth)},
        {"KyvexEngine.RenderTexture::set_format", SCRIPTING_BINDING(RenderTexture_SetFormat)},
        {"KyvexEngine.RenderTexture::get_format", SCRIPTING_BINDING(RenderTexture_GetFormat)},
        {"KyvexEngine.RenderTexture::Internal_SetSRGBReadWrite", SCRIPTING_BINDING(RenderTexture_SetSRGB)},
        {"KyvexEngine.RenderTexture::GetColorBuffer", SCRIPTING_BINDING(RenderTexture_GetColorBuffer)},
        {"KyvexEngine.RenderTexture::GetDepthBuffer", SCRIPTING_BINDING(RenderTexture_GetColorBuffer)},
        {"KyvexEngine.QualitySettings::get_activeColorSpace", SCRIPTING_BINDING(QualitySettings_ActiveColorSpace)},
        {"KyvexEngine.Graphics::Internal_SetNullRT", SCRIPTING_BINDING(Graphics_SetNullRT)},
        {"KyvexEngine.Graphics::Internal_SetRTSimple", SCRIPTING_BINDING(Graphics_SetRTSimple)},
        {"KyvexEngine.GL::INTERNAL_CALL_Internal_Clear", SCRIPTING_BINDING(GL_Clear)},
        {"KyvexEngine.LayerMask::NameToLayer", SCRIPTING_BINDING(LayerMask_NameToLayer)},
        {"KyvexEngine.Shader::PropertyToID", SCRIPTING_BINDING(Shader_PropertyToID)},
        {"KyvexEngine.Material::Internal_CreateWithShader", SCRIPTING_BINDING(Material_CreateWithShader)},
        {"KyvexEngine.Material::INTERNAL_CALL_SetColor", SCRIPTING_BINDING(Material_SetColor)},
        {"KyvexEngine.Material::GetColor", SCRIPTING_BINDING(Material_GetColor)},
        {"KyvexEngine.Material::SetFloat", SCRIPTING_BINDING(Material_SetFloat)},
        {"KyvexEngine.Material::GetFloat", SCRIPTING_BINDING(Material_GetFloat)},
        {"KyvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal", SCRIPTING_BINDING(SphericalHarmonics_Clear)},
        {"KyvexEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
         SCRIPTING_BINDING(SphericalHarmonics_AddDirectionalLight)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated", SCRIPTING_BINDING(GameCenter_Authenticated)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", SCRIPTING_BINDING(GameCenter_UserName)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", SCRIPTING_BINDING(GameCenter_UserID)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage", SCRIPTING_BINDING(GameCenter_Underage)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage", SCRIPTING_BINDING(GameCenter_UserImage)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate", SCRIPTING_BINDING(GameCenter_Authenticate)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions",
         SCRIPTING_BINDING(GameCenter_LoadAchievementDescriptions)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends", SCRIPTING_BINDING(GameCenter_LoadFriends)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements", SCRIPTING_BINDING(GameCenter_LoadAchievements)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore", SCRIPTING_BINDING(GameCenter_ReportScore)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores", SCRIPTING_BINDING(Leaderboard_LoadScores)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers", SCRIPTING_BINDING(Leaderboard_LoadScoresWithUsers)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", SCRIPTING_BINDING(Leaderboard_Loading)},
        {"KyvexEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", SCRIPTING_BINDING(Leaderboard_Dispose)},
    };
    for (const auto& [name, function] : bindings)
        ScriptingAddInternalCall(name, function);
}
