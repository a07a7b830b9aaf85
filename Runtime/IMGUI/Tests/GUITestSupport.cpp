/*
 * Builds the objects the GUI tests need without a graphics device: registered classes, a dynamic
 * font read from disk, and blank textures. Class registration happens once per process, while the
 * text module, the font and its built-in entry are set up and taken down around each test.
 * Teardown clears what refers to the font before destroying it and removes the module last.
 */
#include "Runtime/IMGUI/Tests/GUITestSupport.h"

#include <fstream>
#include <iterator>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGeneratorCache.h"

namespace
{
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
}

void RegisterGUITestClasses()
{
    // SetUpTestSuite runs for each suite built on the fixture, so later calls in the same process
    // must do nothing.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Kyvex::Material::RegisterClass();
    Mesh::RegisterClass();
    RegisterShaderAssetClasses();
    RegisterTextureClasses();
    RegisterTextRenderingClasses();
    // The classes above have to be registered before this, and the init callbacks below run over
    // the finished registry.
    InitializeClassRegistry();
    // No device: font textures may grow to the usual largest size.
    GetGpuCaps().maxTextureSize = 4096;
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    InitializeGlobalPropertySheet();
}

Font* NewLiberationFont(int size)
{
    std::ifstream file(kLiberationSans, std::ios::binary);
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"Liberation Sans"};
    font->m_FontSize = size;
    // Copies the whole file into the font. If it can't be opened, both iterators compare equal at
    // once and the data stays empty.
    font->m_FontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    font->m_Texture = CreateObjectFromCode<Texture2D>();
    // Comes last because it works from the fields set above.
    font->AwakeAfterLoad(kDidLoadFromFile);
    return font;
}

void DestroyFontAndTexture(Font* font)
{
    // Read before the font is destroyed, since the ID is stored in the font. The texture is an
    // object of its own and needs its own destruction.
    const int texture = font->m_Texture.GetInstanceID();
    DestroyObjectByInstanceID(font->GetInstanceID());
    DestroyObjectByInstanceID(texture);
}

Texture2D* NewTexture(int width, int height)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
    return texture;
}

void GUITextTest::SetUp()
{
    SetITextRendering(&textModule);
    font = NewLiberationFont(16);
    GetBuiltinResourceManager().RegisterResource("Arial.ttf", Font::kClassID, font->GetInstanceID());
}

void GUITextTest::TearDown()
{
    // The default font, the cached generators and the built-in entry are dropped while the font
    // still exists, so none of them outlives it.
    SetDefaultFont(nullptr);
    FlushGeneratorCache();
    GetBuiltinResourceManager().Clear();
    // Null when the test has already called RemoveDefaultFont.
    if (font)
        DestroyFontAndTexture(font);
    SetITextRendering(nullptr);
}

void GUITextTest::RemoveDefaultFont()
{
    GetBuiltinResourceManager().Clear();
    FlushGeneratorCache();
    DestroyFontAndTexture(font);
    // Tells TearDown that the font is gone, so it is not destroyed twice.
    font = nullptr;
}
