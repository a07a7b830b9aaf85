#pragma once
// The object model of the UI tests and benchmarks: game objects, transforms,
// meshes, renderers, materials, shaders, textures, cameras, lights and the UI
// classes registered and initialised (the canvas manager lives from the
// start to the stop), the message handler and the global shader properties.
void StartUITestRuntime();
void StopUITestRuntime();
