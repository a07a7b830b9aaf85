#pragma once
// Puts the shader asset classes (Shader, ScriptMapper, variant collections,
// CGProgram) into the engine's class registration and the shader start-up
// and clean-up steps (error shader, shader clean-up) into the player's
// start-up services. Called once by the host before engine start-up.
//
// Threading: main thread, before InitializeEngine.
void RegisterShaderAssetModule();

// Enters the classes' registration callbacks (part of RegisterAllClasses).
void RegisterShaderAssetClasses();
