#pragma once
// The global managers that start-up reads from "mainData" before the rest of
// the engine starts, besides BuildSettings, QualitySettings and the player
// settings (Runtime/Player/Settings): the input axes, the graphics settings
// and the list of script methods to run at start-up
// (RuntimeInitializeOnLoadManager.h). Start-up fails without them, so their
// classes exist here now; the first two store no fields yet and take their
// settings with the subsystems that read them (input axes, shaders).
// Threading: main thread only.

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 13;
    InputManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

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

// The manager of context slot 1 (null before it is loaded).
InputManager* GetInputManagerPtr();
