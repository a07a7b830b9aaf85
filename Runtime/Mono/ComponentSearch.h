#pragma once
// Component search by managed type: one or all components of a game object,
// of its descendants (depth first, the game object itself first) or of its
// ancestors, matched either by engine class (the type's managed class is an
// engine class: derived classes match) or by script class (script
// components whose managed class is the type, derives from it or implements
// it). Results come back as the first wrapper, a new array, or written into
// a caller's List<T>.
//
// Threading: main thread only (script calls).
#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace Kyvex { class GameObject; }

enum ComponentSearchDirection : int
{
    kSearchChildren = 0,
    kSearchParents = 1,
};

struct ComponentSearchRequest
{
    Kyvex::GameObject* gameObject = nullptr;   // where the search starts; null finds nothing
    ScriptingObjectPtr type = nullptr;         // System.Type; null raises ArgumentException
    ScriptingObjectPtr resultList = nullptr;   // List<T> to fill instead of a new array
    bool recursive = false;
    bool firstOnly = false;
    bool includeInactive = false;
    int direction = kSearchChildren;
    bool arrayOfSearchType = false;            // new arrays of the searched class, else of Component
};

// The first match's wrapper (first only), a new array (no list), or null
// (the list was filled). A null type raises "Type cannot be null.".
ScriptingObjectPtr FindComponentsOfManagedType(const ComponentSearchRequest& request);

// The single-result query of GetComponent<T>: engine classes straight from
// the game object's component list, script classes through the search.
ScriptingObjectPtr GetComponentByTypeFastPath(Kyvex::GameObject& gameObject, ScriptingObjectPtr type);
