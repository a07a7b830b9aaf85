#pragma once
// Unloading the current scene before a replacing scene activates: the loaded
// scenes' records are dropped (global callback list 2 runs with each one's
// handle), every game object is destroyed except those that carry hide flag
// 4 (marked to survive the load) or belong to a file (persistent), roots
// first so each hierarchy goes in one piece, then what is left of the rest
// (children of surviving roots), then the level managers; list 3 runs last.
// Prints "UnloadTime: <ms> ms".
// Threading: main thread only.

void UnloadCurrentScene();
