/*
 * Fills a table from names and classes to instance IDs at start-up and answers lookups from it.
 * The table stores IDs and not pointers, so each lookup resolves its object afresh.
 */
#include "Runtime/Assets/BuiltinResourceManager.h"

#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

void BuiltinResourceManager::RegisterResource(const std::string& name, int classID, int instanceID)
{
  m_Resources[{name, classID}] = instanceID;
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name) const
{
  // The key holds the exact class while the caller may ask for a base class, so every entry is
  // tested instead of using find.
  for (const auto& [key, instanceID] : m_Resources)
  {
    if (key.first != name || !IsDerivedFrom(key.second, classID))
      continue;
    // An entry that does not resolve, or whose object has another class than registered, is passed
    // over and the search goes on.
    if (Object* object = InstanceIDToObject(instanceID); object && object->IsDerivedFromClassID(classID))
      return object;
  }
  const std::string message = "The resource " + name + " could not be loaded from the resource file!";
  LogMessage(message.c_str(), 0, "", 0, 1, 0);
  return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
  static BuiltinResourceManager manager;
  return manager;
}

void LoadBuiltinResources()
{
  PersistentManager* persistent = GetPersistentManager();
  if (persistent == nullptr)
    return;
  std::vector<SInt64> localIDs;
  std::vector<SInt32> classIDs;
  persistent->GetAllFileIDsAndClassIDs(kDefaultResourcesPath, localIDs, classIDs);
  for (size_t i = 0; i < localIDs.size(); ++i)
  {
    // Tested before the object is resolved, so unnamed ones are not loaded, and the cast to
    // NamedObject below relies on it.
    if (!IsDerivedFrom(classIDs[i], NamedObject::kClassID))
      continue;
    const SInt32 instanceID = persistent->GetInstanceIDFromPath(kDefaultResourcesPath, localIDs[i]);
    if (Object* object = InstanceIDToObject(instanceID))
      GetBuiltinResourceManager().RegisterResource(static_cast<NamedObject*>(object)->NamedObject::GetName(),
                                                   classIDs[i], instanceID);
  }
}

void UnloadBuiltinResources() { GetBuiltinResourceManager().Clear(); }
