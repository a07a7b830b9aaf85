#pragma once
// The graphics half of GameObject.CreatePrimitive: installs the player
// core's primitive hooks with the built-in resource lookup, the mesh
// filter's shared mesh, the shared "Standard" material and the renderer's
// material slot, so that a primitive made from a script has its built-in
// mesh and draws.
//
// Threading: call once at start-up, on the main thread (the mesh renderer
// module does).

void InstallPrimitiveGraphics();
