#pragma once
// RuntimeInitializeOnLoadManager: the global manager (context slot 18) that
// lists the static script methods the player runs by itself at start-up,
// some before the first scene loads and some after it. The lists are made
// when the project is built and read from "mainData"; the player only runs
// them, in stored order, and never changes them.
//
// Methods are named by index: an order list holds indices into
// m_ClassMethodInfos, a method names its class by index into m_ClassInfos,
// and a class names its assembly and namespace by index into the two name
// lists. Each phase runs the engine's own list first, then the project's.
// Managed code is reached only through the scripting services' findClass,
// findMethod and invokeStaticMethod; without them nothing runs.
//
// Threading: main thread only, during start-up.

#include <string>
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 300;

    // The phases ExecuteMethods takes.
    enum Phase
    {
        kAfterSceneLoad = 0,
        kBeforeSceneLoad = 1,
    };

    struct ClassInfo
    {
        int m_AssemblyNameIndex = 0;  // into m_AssemblyNames
        int m_NamespaceIndex = 0;     // into m_NamespaceNames
        std::string m_ClassName;      // without namespace
        int m_NumOfMethods = 0;       // carried from the build, not read here
        int m_MethodIndex = 0;        // carried from the build, not read here
        bool m_IsKyvexClass = false;  // carried from the build, not read here

        static const char* GetTypeString() { return "ClassInfo"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    struct ClassMethodInfo
    {
        int m_ClassIndex = 0;    // into m_ClassInfos
        std::string m_MethodName;
        int m_OrderNumber = 0;   // the build's sort key, not read here

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // Runs the phase's methods: phase 1 (before the first scene) the engine's
    // before-list then the project's; phase 0 (after it) the two after-lists.
    // Each list is copied before it runs. A method listed twice runs twice; an
    // unknown class or method is skipped silently; an exception is logged by
    // the call and the next method runs; an index outside its list is skipped
    // with a logged error. A null manager runs nothing.
    static void ExecuteMethods(RuntimeInitializeOnLoadManager* manager, int phase);

    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    std::vector<int> m_BeforeKyvexMethodExecutionOrders;
    std::vector<int> m_AfterKyvexMethodExecutionOrders;
    std::vector<int> m_BeforeMethodExecutionOrders;
    std::vector<int> m_AfterMethodExecutionOrders;

    static void RegisterClass();

private:
    void ExecuteMethod(int methodIndex) const;
};

// The manager of context slot 18 (null before it is loaded).
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager();
