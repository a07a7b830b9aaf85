/*
 * Registers native functions with Mono and mirrors the given names in a sorted map, which the
 * lookup and the counts read. Registration by class goes through the single-name function, so the
 * runtime and the map are filled together.
 */
#include "Runtime/Mono/ScriptingBindings.h"

#include <mono/metadata/loader.h>

#include <cstring>
#include <map>

namespace
{
// The names registered with the runtime, mirrored for lookups from native code.
std::map<std::string, const void*>& RegisteredBindings()
{
    static std::map<std::string, const void*> bindings;
    return bindings;
}
}

void ScriptingAddInternalCall(const char* name, const void* function)
{
    mono_add_internal_call(name, function);
    // The runtime spells parameter types its own way ("single", not
    // "System.Single"): a name given with them is entered without them too.
    if (const char* parenthesis = std::strchr(name, '('))
        mono_add_internal_call(std::string(name, parenthesis).c_str(), function);
    // Indexing overwrites an earlier entry: a name registered twice counts once, and the later
    // function is the one found.
    RegisteredBindings()[name] = function;
}

void ScriptingAddInternalCalls(const char* classPrefix, std::initializer_list<ScriptingMemberBinding> bindings)
{
    for (const ScriptingMemberBinding& binding : bindings)
        ScriptingAddInternalCall((std::string(classPrefix) + binding.member).c_str(), binding.function);
}

const void* ScriptingLookupInternalCall(const char* signature)
{
    const auto& bindings = RegisteredBindings();
    auto found = bindings.find(signature);
    if (found == bindings.end())
    {
        const char* parenthesis = std::strchr(signature, '(');
        if (parenthesis == nullptr)
            return nullptr;
        // For "Ns.C::M(int)" the range from the start to the parenthesis gives "Ns.C::M".
        found = bindings.find(std::string(signature, parenthesis));
    }
    return found == bindings.end() ? nullptr : found->second;
}

size_t ScriptingInternalCallCount()
{
    return RegisteredBindings().size();
}

size_t ScriptingInternalCallCount(const char* classPrefix)
{
    const auto& bindings = RegisteredBindings();
    size_t count = 0;
    // Names with a common prefix are neighbours in the sorted map, so the walk starts at the first
    // name not below the prefix and ends at the first without it.
    for (auto it = bindings.lower_bound(classPrefix); it != bindings.end() && it->first.starts_with(classPrefix); ++it)
        ++count;
    return count;
}
