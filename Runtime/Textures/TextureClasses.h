#pragma once
// Registration of the texture classes (Texture, Texture2D, Cubemap,
// Texture3D, SparseTexture) with the object model. The Texture class's
// start-up hook creates the texture-ID map and its clean-up hook frees it.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterTextureClasses();
// Makes the engine's class registration (RegisterAllClasses) enter them.
// Called once by the host before engine start-up.
void RegisterTextureModule();
