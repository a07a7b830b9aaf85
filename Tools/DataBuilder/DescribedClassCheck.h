#pragma once
// Checks an object written by hand (an object line, the managers line)
// against the engine's own class of its class ID, so that what the engine
// would silently drop at load is the description's error instead: a class
// ID the engine does not register, registers under another name or as
// abstract (no object of it ever loads), and a field that would not reach
// the object: one whose type the engine's field of that name has otherwise
// (and converts from no basic type), or, at the class's current layout
// version, one the class has under no name, present or former. Fields of an
// older layout version are the engine's to convert and are only checked for
// their types; a script component's own fields are its script's: when its
// script was named by class, each must be one its class serializes.
#include "Tools/DataBuilder/DataDescription.h"

// False with error ("object 12 (Camera): field 'm_ClearFlag' ...", without
// the line) when the object would not load as described, and field the
// name of the object's field at fault (empty when the class is); `described`
// is the object's own type tree, `hasScript` whether it is a script
// component with a script.
bool CheckAgainstEngineClass(const DescribedObject& object, const TypeTree& described, bool hasScript,
                             EngineClassFinder find, std::string& error, std::string& field);
