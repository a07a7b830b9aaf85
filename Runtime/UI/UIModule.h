#pragma once
// The UI module's registration with the engine: its classes (canvas
// renderer, canvas group, then canvas; the canvas's class initialisation
// creates the canvas manager and fills the player loop's canvas hooks) and
// its module lifecycle entries.
// Threading: engine start-up, main thread.
void RegisterUIModuleClasses();
// The UI needs nothing at module init or clean-up; its entries do nothing.
void RegisterUIModuleCallbacks();
