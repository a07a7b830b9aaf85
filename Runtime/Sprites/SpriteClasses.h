#pragma once
// Registration of the sprite classes with the object model.
// Threading: main thread, at start-up.

// Enters the classes' registration callbacks.
void RegisterSpriteClasses();
// Makes the engine's class registration enter them. Called once by the host
// before engine start-up.
void RegisterSpriteModule();
