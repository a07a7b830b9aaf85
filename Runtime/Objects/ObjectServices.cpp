/*
 * Holds the service tables behind the header's inline getters, and the destroyed-object hook. Each
 * setter copies a whole table over the previous one, so an entry left null in the new table also
 * clears what an earlier call had put there.
 */
#include "Runtime/Objects/ObjectServices.h"

namespace ObjectServiceTables
{
PersistenceServices gPersistence;
ScriptingServices gScripting;
HierarchyServices gHierarchy;
ComponentRuleServices gComponentRules;
}
namespace
{
ObjectDestroyedHook gObjectDestroyedHook = nullptr;
}

void SetObjectDestroyedHook(ObjectDestroyedHook hook) { gObjectDestroyedHook = hook; }
ObjectDestroyedHook GetObjectDestroyedHook() { return gObjectDestroyedHook; }

void SetHierarchyServices(const HierarchyServices& services) { ObjectServiceTables::gHierarchy = services; }
void SetComponentRuleServices(const ComponentRuleServices& services) { ObjectServiceTables::gComponentRules = services; }

void SetPersistenceServices(const PersistenceServices& services) { ObjectServiceTables::gPersistence = services; }
void SetScriptingServices(const ScriptingServices& services) { ObjectServiceTables::gScripting = services; }
