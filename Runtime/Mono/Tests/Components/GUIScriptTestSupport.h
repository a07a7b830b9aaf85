#pragma once
// The script-facing GUI over the real engine: the GUI module with the engine
// assembly's own managed statics (Event, GUIUtility), a skin made by script
// standing in for the built-in default skin, GUI passes framed as the
// dispatch frames a behaviour's OnGUI, and the frame's dispatch of queued
// events and of the repaint.
#include <fstream>
#include <iterator>

#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/Tests/Components/MonoBehaviourTestSupport.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextRenderingModule.h"

inline constexpr int kScriptObjectClassID = 114;
// The log modes of Debug.LogError and Debug.LogWarning.
inline constexpr int kScriptErrorMode = 0x4100;
inline constexpr int kScriptWarningMode = 0x4200;

class GUIScriptTest : public MonoBehaviourTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClassesOnce({{Texture2D::kClassID, &Texture2D::RegisterClass}, {Font::kClassID, &Font::RegisterClass}});
        MonoBehaviourTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        MonoBehaviourTest::SetUp();
        InitializeIMGUIModule();
        m_DefaultSkin = NewSkin();
        GetBuiltinResourceManager().RegisterResource("GameSkin/GameSkin.guiskin", kScriptObjectClassID,
                                                     ScriptingObjectGetInstanceID(m_DefaultSkin));
        CallStatic("GUIScenes", "SetScene", {ScriptingStringNew("")});
    }

    void TearDown() override
    {
        GetBuiltinResourceManager().Clear();
        GetGUIEventManager().Clear();
        SetDefaultFont(nullptr);
        CleanupIMGUIModule();
        MonoBehaviourTest::TearDown();
    }

    // A skin made by script code; destroyed after the test.
    ScriptingObjectPtr NewSkin()
    {
        ScriptingObjectPtr skin = CallStatic("GUICases", "NewSkin");
        m_Made.push_back(ScriptingObjectGetInstanceID(skin));
        return skin;
    }

    Font& NewFont()
    {
        auto* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
        font->ResetToDefaults();
        m_Made.push_back(font->GetInstanceID());
        return *font;
    }

    // Liberation Sans 16 as the GUI's default font, with the text module
    // started for measuring (the caller cleans the module up). The suite
    // registers the Material and Mesh classes the text generators need.
    Font& UseLiberationSans()
    {
        InitializeFontEngine();
        GetGpuCaps().maxTextureSize = 4096;  // no device: the font texture may grow to the usual size
        Font& font = NewFont();
        font.m_ConvertCase = Font::kDynamicFont;
        font.m_FontNames = {"Liberation Sans"};
        font.m_FontSize = 16;
        std::ifstream file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
        font.m_FontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Made.push_back(texture->GetInstanceID());
        font.m_Texture = texture;
        font.AwakeAfterLoad(kDidLoadFromFile);
        SetDefaultFont(&font);
        InitializeTextRenderingModule();
        return font;
    }

    // A GUI pass of an event of `type` while alive, framed as the dispatch
    // frames a behaviour's OnGUI (without the managed begin and end).
    class Pass
    {
    public:
        explicit Pass(int64_t type = InputEvent::kLayout) : m_State(GetGUIState())
        {
            InputEvent event;
            event.type = type;
            m_State.MakeEventCurrent(event);
            m_State.clipState.Begin(*m_State.currentEvent);
            m_State.BeginOnGUI(m_IDs);
        }
        ~Pass()
        {
            m_State.EndOnGUI();
            m_State.clipState.Reset();
        }

    private:
        GUIState& m_State;
        ControlIDList m_IDs;
    };

    // Runs a table inside a GUI pass.
    static std::string InsidePass(const char* table)
    {
        Pass pass;
        return CallStaticForString("GUICases", table);
    }

    // Queues one event and runs the frame's GUI dispatch.
    static void Dispatch(int64_t type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        DispatchEvent(event);
    }
    static void DispatchEvent(const InputEvent& event)
    {
        GetGUIEventManager().QueueEvent(event);
        GetPlayerLoopHooks().slots[kHookGUIProcessEvents]();
        GetGUIEventManager().Clear();
    }
    static void Repaint() { GetPlayerLoopHooks().slots[kHookGUIRepaint](); }

    // A behaviour playing the named control scene of GUIScenes.
    void PlayScene(const char* scene)
    {
        CallStatic("GUIScenes", "SetScene", {ScriptingStringNew(scene)});
        NewBehaviour("GUIControlProbe", &NewGameObject(true));
        gSteps.clear();
    }

    static const GUIStyle& Native(ScriptingObjectPtr style) { return *ManagedNativePointer<GUIStyle>(style); }

    ScriptingObjectPtr m_DefaultSkin = nullptr;
};
