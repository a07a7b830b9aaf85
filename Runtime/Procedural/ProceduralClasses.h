#pragma once
// Registration of the procedural-material classes (SubstanceArchive,
// ProceduralMaterial, ProceduralTexture) with the object model.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterProceduralClasses();
// Makes the engine's class registration enter them. Called once by the
// host before engine start-up.
void RegisterProceduralModule();
