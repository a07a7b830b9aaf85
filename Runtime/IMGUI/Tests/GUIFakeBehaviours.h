#pragma once
// Fake OnGUI behaviours for the dispatch and window tests: the scripting
// services stand in for the script layer, each fake's OnGUI is a C++
// function over the GUI state, and every call is written to a journal as
// "<name>:<event type>". The fixture starts the GUI module, and frees the
// fakes and stops the module after each test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIEventDispatcher.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Objects/Behaviour.h"

// Every OnGUI call, window call and script-layer step of the current test.
std::vector<std::string>& GUIJournal();
// "<name>:<type>", as the journal writes a call.
std::string Call(const char* name, int64_t type);

class FakeGUIBehaviour : public Behaviour
{
public:
    FakeGUIBehaviour(std::string inName, bool inUsesLayout);
    void AddToManager() override {}
    void RemoveFromManager() override { guiNode.RemoveFromList(); }

    std::string name;
    bool usesLayout;
    std::function<void(GUIState&)> onGUI;  // null: the OnGUI does nothing
    bool throws = false;
    ControlIDList ids;
    BehaviourListNode guiNode{this};
};

// The script layer as the tests need it: DoGUI goes through the module's
// DoBehaviourGUI, which calls back into invokeOnGUI.
struct FakeScripting
{
    static void Install(bool withOptionalMethods);
    static inline bool endGUIFromExceptionAnswer = false;
};

class FakeBehaviourTest : public testing::Test
{
protected:
    FakeBehaviourTest();
    ~FakeBehaviourTest() override;

    FakeGUIBehaviour& Add(const std::string& name, bool usesLayout = true);
    void Destroy(FakeGUIBehaviour* fake);
    static InputEvent Event(int64_t type, float x = 0, float y = 0);
    static InputEvent Key(uint16_t character, int modifiers = 0);
    GUIEventDispatcher& dispatcher() { return *GetGUIEventDispatcherPtr(); }
    GUIState& state() { return GetGUIState(); }
    // An OnGUI that uses every event but the layout.
    static std::function<void(GUIState&)> UseEvent();
    static std::vector<std::string> Journal() { return GUIJournal(); }

    std::vector<FakeGUIBehaviour*> behaviours;
};
