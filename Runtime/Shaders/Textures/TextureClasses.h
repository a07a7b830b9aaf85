#pragma once
// Registration of the texture classes (Texture, Texture2D, Cubemap,
// Texture3D, SparseTexture, RenderTexture) with the object model, and of the
// temporary render-texture pool with the player's start-up, frame and
// clean-up. The Texture class's start-up hook creates the texture-ID map and
// its clean-up hook frees it; both texture classes install their part of the
// device's reload after a lost context.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterTextureClasses();
// Makes the engine's class registration (RegisterAllClasses) enter them and
// gives the player the pool's services. Called once by the host before
// engine start-up.
void RegisterTextureModule();
