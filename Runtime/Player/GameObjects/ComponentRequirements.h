#pragma once
// The component rules as data: which classes a component class requires,
// which classes it may not share a game object with, and which classes may
// occur more than once on one game object (exact class, not inherited).
// A rule given for a class holds for every registered class derived from it.
//
// The tables are built on the first query once the class registry is
// complete, and never change afterwards; a class that is not registered is
// simply never matched. Threading: main thread only (built without locks).

#include <set>
#include <vector>

typedef std::set<int> ClassIDSet;  // ascending class IDs

// Empty sets for classes without rules.
const ClassIDSet& FindRequiredComponentClasses(int classID);
const ClassIDSet& FindConflictingComponentClasses(int classID);
bool DoesComponentAllowMultiple(int classID);

// The classes that may not share a game object with the given class.
std::vector<int> GetConflictingComponentClasses(int classID);

// Hands the rules to the object model (the game object's conflict query and
// the Transform it adds when repairing a game object that has none). Called
// once at engine start-up, after the classes are registered; the first rule
// query installs them too.
void InstallComponentRules();
