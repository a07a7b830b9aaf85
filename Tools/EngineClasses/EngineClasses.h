#pragma once
// The engine's classes for the data builder's checks (Tools/DataBuilder/
// DescribedClassCheck.h). The first call starts the engine's runtime without
// graphics as far as class registration goes (the player's own module
// list, the class registry and the classes' initialisation, which declares
// their fields' former names) and answers from then on, per class ID, the
// registered name and the layout of a new object of it, built on first
// request and kept for the process. Main thread only.
#include "Tools/DataBuilder/EngineClassLayout.h"

// Null when the engine registers no class of that ID.
const EngineClassLayout* FindEngineClassLayout(int classID);
