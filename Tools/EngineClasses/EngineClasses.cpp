/*
 * Answers the builder's questions about engine classes from the linked engine itself. A lookup
 * first brings up class registration, then builds the class's layout from a temporary object and
 * caches it by class ID. The table of built-in resources is copied separately and does not go
 * through that startup.
 */
#include "Tools/EngineClasses/EngineClasses.h"

#include "Classes/App/EngineModules.h"
#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Player/RuntimeInitialize.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

#include <map>
#include <memory>

namespace
{
void RegisterEngineClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work, so a call that comes back here during startup returns at once.
    registered = true;
    RuntimeInitialize();
    InstallEngineModules();
    RegisterAllClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
    if (BasicTypeConverterCount() == 0)
        RegisterBasicTypeConverters();
}

std::unique_ptr<EngineClassLayout> MakeLayout(const ClassInfo& info)
{
    auto layout = std::make_unique<EngineClassLayout>();
    layout->name = info.name;
    layout->isAbstract = info.isAbstract;
    // Runs from the class itself up to its root, so the first entry equals the layout's own name.
    for (const ClassInfo* level = &info; level != nullptr; level = level->base)
        layout->lineage.push_back(level->name);
    // An abstract class has no object to read, so its type tree stays as constructed while name
    // and lineage are still filled.
    if (Object* object = info.isAbstract ? nullptr : Object::CreateByClassID(info.classID, 0, kMemBaseObject))
    {
        ObjectTransferTarget(*object).BuildTypeTree(layout->layout, 0);
        DestroyAndFreeObject(object);
    }
    return layout;
}
}

const EngineClassLayout* FindEngineClassLayout(int classID)
{
    RegisterEngineClasses();
    static std::map<int, std::unique_ptr<EngineClassLayout>> layouts;
    auto found = layouts.find(classID);
    if (found != layouts.end())
        return found->second.get();
    const ClassInfo* info = FindClassInfo(classID);
    // The entry is made even for an unknown ID: it stays null, and later requests find that null
    // without searching the registry again.
    std::unique_ptr<EngineClassLayout>& layout = layouts[classID];
    if (info != nullptr)
        layout = MakeLayout(*info);
    return layout.get();
}

std::vector<BuiltinResourceEntry> EngineBuiltinResources()
{
    std::vector<BuiltinResourceEntry> table;
    for (const BuiltinResourceManager::Resource& row : BuiltinResourceManager::ListedRows())
        table.push_back({row.name, row.classID, row.localIdentifier});
    return table;
}
