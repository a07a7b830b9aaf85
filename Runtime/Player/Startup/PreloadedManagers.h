#pragma once
// The global managers that start-up reads from "mainData" before the rest of
// the engine starts, besides BuildSettings, QualitySettings, the graphics
// settings (Runtime/Camera, registered by the camera module), the player
// settings (Runtime/Player/Settings) and the input manager
// (Runtime/Player/Input): here the list of script methods to run at
// start-up (RuntimeInitializeOnLoadManager.h).
// Threading: main thread only.

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

// Enters the player settings', the input manager's and the start-up method
// list's registration (part of RegisterAllClasses).
void RegisterPreloadedManagerClasses();
