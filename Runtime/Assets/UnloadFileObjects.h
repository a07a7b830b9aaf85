#pragma once
// Unloading one serialized file's objects at once: every loaded object of
// the file is destroyed (no batching) and the persistent manager forgets the
// file's identifiers, so a later load of the file makes new objects.
// keepInstanceID names one object of the file to leave alone (0: none); an
// asset bundle unloading its own file keeps itself for its last step.
//
// Threading: main thread only.
#include <string>

void UnloadFileObjects(const std::string& path, int keepInstanceID = 0);
