#pragma once
// The built-in resources by name: the objects of the built-in resource file
// (error and clear shaders, default meshes, ...) that engine code asks for by
// class and name. The file's loader registers each resource it holds;
// GetResource resolves the registered reference (loading the object when it
// is not in memory).
//
// Threading: main thread only.
#include <map>
#include <string>
#include <utility>

class Object;

class BuiltinResourceManager
{
public:
  // Enters a resource of the file: its name, class and instance ID.
  void RegisterResource(const std::string& name, int classID, int instanceID);
  void Clear() { m_Resources.clear(); }
  // The resource named `name` whose class is `classID` or derives from it;
  // otherwise null after logging "The resource <name> could not be loaded
  // from the resource file!".
  Object* GetResource(int classID, const std::string& name) const;

private:
  std::map<std::pair<std::string, int>, int> m_Resources; // (name, class ID) -> instance ID
};

BuiltinResourceManager& GetBuiltinResourceManager();

// Graphics start-up: loads every object of the built-in resource file
// ("library/kyvex default resources", remapped to the data folder) and
// registers each named one under its stored name. A missing file registers
// nothing. The clean-up forgets them all.
void LoadBuiltinResources();
void UnloadBuiltinResources();
