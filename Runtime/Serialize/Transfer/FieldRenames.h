#pragma once
// Field renames: a class that renames a serialized field declares the former
// name once at start-up so that the safe reader still finds old data under it.
// The registry is filled before any load and only read afterwards. Strings are
// not copied: pass string constants.
#include <map>
#include <string>
#include <utility>
#include <vector>

// (type name of the enclosing structure, current field name) -> former names.
typedef std::map<std::pair<std::string, std::string>, std::vector<const char*>> FieldRenameMap;

void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName);
void ClearFieldRenames();
const FieldRenameMap& GetFieldRenames();

// The renames of the engine's built-in classes; the runtime's start-up
// registers them (through the initialisation registry).
void RegisterBuiltinFieldRenames();

// The former names of (typeName, name) in map, or null.
const std::vector<const char*>* FindFormerFieldNames(const FieldRenameMap& map, const char* typeName, const char* name);
