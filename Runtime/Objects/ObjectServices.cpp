#include "Runtime/Objects/ObjectServices.h"

namespace
{
PersistenceServices gPersistence;
ScriptingServices gScripting;
HierarchyServices gHierarchy;
ComponentRuleServices gComponentRules;
ObjectDestroyedHook gObjectDestroyedHook = nullptr;
}

void SetObjectDestroyedHook(ObjectDestroyedHook hook) { gObjectDestroyedHook = hook; }
ObjectDestroyedHook GetObjectDestroyedHook() { return gObjectDestroyedHook; }

void SetHierarchyServices(const HierarchyServices& services) { gHierarchy = services; }
const HierarchyServices& GetHierarchyServices() { return gHierarchy; }
void SetComponentRuleServices(const ComponentRuleServices& services) { gComponentRules = services; }
const ComponentRuleServices& GetComponentRuleServices() { return gComponentRules; }

void SetPersistenceServices(const PersistenceServices& services) { gPersistence = services; }
const PersistenceServices& GetPersistenceServices() { return gPersistence; }
void SetScriptingServices(const ScriptingServices& services) { gScripting = services; }
const ScriptingServices& GetScriptingServices() { return gScripting; }
