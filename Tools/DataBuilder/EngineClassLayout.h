#pragma once
// What the builder knows of one of the engine's own classes, to check the
// objects a description writes against: the name the engine registers it
// under, whether objects of it can be made at all, and the type tree of a
// new object's current layout (its root's version is the class's current
// layout version). The command fills these from the engine it links
// (Tools/EngineClasses); tests may give their own.
#include "Runtime/Serialize/TypeTree/TypeTree.h"

#include <string>
#include <vector>

struct EngineClassLayout
{
    std::string name;
    bool isAbstract = false;  // no object of it is ever made: a stored one never loads
    std::vector<std::string> lineage;  // its name, then its base classes' names down to Object
    TypeTree layout;          // of a new object; a single root for an abstract class
};

// The engine's class of that ID, null when the engine registers none.
typedef const EngineClassLayout* (*EngineClassFinder)(int classID);
