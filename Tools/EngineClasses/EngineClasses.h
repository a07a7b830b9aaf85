#pragma once
// What the data builder takes from the engine it links: the engine's
// classes for its checks of described objects (Tools/DataBuilder/
// DescribedClassCheck.h) and the table of built-in resources, which the
// managers line lists (Tools/DataBuilder/DescribedManagers.h).
//
// The first call of FindEngineClassLayout starts the engine's runtime without
// graphics as far as class registration goes (the player's own module
// list, the class registry and the classes' initialisation, which declares
// their fields' former names) and answers from then on, per class ID, the
// registered name and the layout of a new object of it, built on first
// request and kept for the process. Main thread only.
#include "Tools/DataBuilder/DataDescription.h"

// Null when the engine registers no class of that ID.
const EngineClassLayout* FindEngineClassLayout(int classID);

// The engine's table of the built-in resource file's fixed objects.
std::vector<BuiltinResourceEntry> EngineBuiltinResources();
