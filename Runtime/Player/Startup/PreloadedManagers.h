#pragma once
// The global managers that start-up reads from "mainData" before the rest of
// the engine starts, besides BuildSettings, QualitySettings, the player
// settings (Runtime/Player/Settings) and the input manager
// (Runtime/Player/Input): the graphics settings and the list of script
// methods to run at start-up (RuntimeInitializeOnLoadManager.h). Start-up
// fails without them, so their classes exist here now; the graphics settings
// store no fields yet and take their settings with the shaders.
// Threading: main thread only.

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 30;
    GraphicsSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

// Enters the player settings' and these three classes' registration (part of RegisterAllClasses).
void RegisterPreloadedManagerClasses();
