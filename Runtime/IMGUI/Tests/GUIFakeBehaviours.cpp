/*
 * Runs fake OnGUI behaviours through the real GUI module by filling the scripting service table
 * with C++ functions. A dispatch enters DoGUI, goes through the module's DoBehaviourGUI and comes
 * back in InvokeOnGUI, which finds the fake by instance ID, journals the call and runs its
 * function. The journal and the service table are shared by the whole process, so the fixture
 * clears or refills them before each test and resets the table afterwards. The fixture owns the
 * fakes it adds and frees them before it stops the module.
 */
#include "Runtime/IMGUI/Tests/GUIFakeBehaviours.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIScriptingServices.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// Only has to differ from null to report a failure. It points at no object, so it must not be
// dereferenced.
ScriptingExceptionPtr const kFakeException = reinterpret_cast<ScriptingExceptionPtr>(0x1000);

bool DoGUI(Behaviour& behaviour, int useGUILayout, int skinMode)
{
    auto& fake = static_cast<FakeGUIBehaviour&>(behaviour);
    return GetIIMGUI()->DoBehaviourGUI(fake.ids, useGUILayout, skinMode, nullptr, 0, fake.GetInstanceID());
}

ScriptingExceptionPtr InvokeOnGUI(int instanceID, ScriptingMethodPtr, int)
{
    auto* fake = dynamic_cast<FakeGUIBehaviour*>(FindLoadedObject(instanceID));
    GUIState& state = GetGUIState();
    // Written before the fake's function runs, because that function may change the type. An event
    // that UseEvent turns into kUsed is still journaled with the type it arrived with.
    GUIJournal().push_back(Call(fake->name.c_str(), state.currentEvent->type));
    if (fake->onGUI)
        fake->onGUI(state);
    // The exception is reported after the function has run, so a throwing fake still leaves its
    // journal entry and its changes to the state.
    return fake->throws ? kFakeException : nullptr;
}
}

std::vector<std::string>& GUIJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

std::string Call(const char* name, int64_t type)
{
    return std::string(name) + ":" + std::to_string(type);
}

FakeGUIBehaviour::FakeGUIBehaviour(std::string inName, bool inUsesLayout)
    : Behaviour(kMemBaseObject, 0), name(std::move(inName)), usesLayout(inUsesLayout)
{
}

void FakeScripting::Install(bool withOptionalMethods)
{
    GUIScriptingServices& services = GetGUIScriptingServices();
    // Starts from an empty table, so optional entries from an earlier install do not survive a
    // call with withOptionalMethods false.
    services = GUIScriptingServices();
    services.doGUI = DoGUI;
    services.usesGUILayout = [](Behaviour& b) { return static_cast<FakeGUIBehaviour&>(b).usesLayout; };
    services.getOrCreateControlIDList = [](Behaviour& b) { return &static_cast<FakeGUIBehaviour&>(b).ids; };
    services.invokeOnGUI = InvokeOnGUI;
    services.logException = [](ScriptingExceptionPtr, int id) {
        GUIJournal().push_back("logged:" + std::to_string(id));
    };
    if (!withOptionalMethods)
        return;
    // Reads the flag at each call, so a test can change the answer after the services are
    // installed.
    services.endGUIFromException = [](ScriptingExceptionPtr) { return endGUIFromExceptionAnswer; };
    services.beginGUI = [](int, int, int) {};
    services.endGUI = [](int) {};
    services.setMouseMoved = [] { GUIJournal().push_back("mouse moved"); };
    services.makeMasterEventCurrent = [] {};
}

FakeBehaviourTest::FakeBehaviourTest()
{
    GUIJournal().clear();
    InitializeIMGUIModule();
    FakeScripting::Install(true);
}

FakeBehaviourTest::~FakeBehaviourTest()
{
    // Destroy takes the fake out of the vector, which is what ends this loop.
    while (!behaviours.empty())
        Destroy(behaviours.back());
    GetGUIEventManager().Clear();
    CleanupIMGUIModule();
    GetGUIScriptingServices() = GUIScriptingServices();
}

FakeGUIBehaviour& FakeBehaviourTest::Add(const std::string& name, bool usesLayout)
{
    auto* fake = new FakeGUIBehaviour(name, usesLayout);
    // InvokeOnGUI looks the fake up by this ID, so it has to be assigned before any event is
    // dispatched.
    Object::AssignNewInstanceID(fake);
    behaviours.push_back(fake);
    GetIIMGUI()->AddGUIBehaviour(fake->guiNode);
    return *fake;
}

void FakeBehaviourTest::Destroy(FakeGUIBehaviour* fake)
{
    auto found = std::find(behaviours.begin(), behaviours.end(), fake);
    // A fake that a test has already destroyed is no longer listed, so a second call returns
    // before touching it.
    if (found == behaviours.end())
        return;
    behaviours.erase(found);
    Object::ReleaseBeforeDelete(fake);
    delete fake;
}

InputEvent FakeBehaviourTest::Event(int64_t type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    return event;
}

InputEvent FakeBehaviourTest::Key(uint16_t character, int modifiers)
{
    InputEvent event = Event(InputEvent::kKeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

std::function<void(GUIState&)> FakeBehaviourTest::UseEvent()
{
    return [](GUIState& s) {
        if (s.currentEvent->type != InputEvent::kLayout)
            s.currentEvent->type = InputEvent::kUsed;
    };
}
