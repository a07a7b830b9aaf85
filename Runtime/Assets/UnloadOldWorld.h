#pragma once
// Unloading the old world before a replacing scene integrates: the loaded
// scenes' records are released, every game object is destroyed except those
// that carry hide flag 4 (marked to survive the load) or belong to a file
// (persistent), roots first so each hierarchy goes in one piece, then the
// level managers. Prints "UnloadTime: <ms> ms".
// Threading: main thread only.

void UnloadOldWorld();
