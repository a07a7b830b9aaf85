/*
 * Backs the interface table with an ordered map from identifier to pointer. The registered
 * initialiser creates the map first and then fills in the two function pointers, so before it has
 * run both are null and the table can't be called through. Clean-up deletes only the map and
 * leaves those pointers set.
 */
#include "Runtime/Image/PluginInterfaces.h"

#include <map>
#include <utility>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"

namespace
{
struct GuidLess
{
    bool operator()(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b) const
    {
        // The second word decides only between equal first words: {1, 9} sorts before {2, 0}.
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

using PluginInterfaceRegistry =
    std::map<PluginInterfaceGUID, void*, GuidLess,
             stl_allocator<std::pair<const PluginInterfaceGUID, void*>, kMemManager>>;

PluginInterfaceRegistry* gRegistry = nullptr;
PluginInterfaces gInterfaces = {nullptr, nullptr};

void* GetInterface(const PluginInterfaceGUID& identifier)
{
    const auto found = gRegistry->find(identifier);
    return found != gRegistry->end() ? found->second : nullptr;
}

void RegisterInterface(const PluginInterfaceGUID& identifier, void* pointer)
{
    // emplace leaves an existing entry alone, where operator[] would overwrite it.
    gRegistry->emplace(identifier, pointer);
}

void InitializePluginInterfaces(void*)
{
    gRegistry = KYVEX_NEW(PluginInterfaceRegistry, kMemManager)();
    gInterfaces.GetInterface = &GetInterface;
    gInterfaces.RegisterInterface = &RegisterInterface;
}

void CleanupPluginInterfaces(void*)
{
    KYVEX_DELETE(gRegistry, kMemManager);
    gRegistry = nullptr;
}

int sRegistered = RegisterInitAndCleanupStatic(0, &InitializePluginInterfaces, &CleanupPluginInterfaces, 0, nullptr);
} // namespace

PluginInterfaces* GetPluginInterfaces()
{
    return &gInterfaces;
}
