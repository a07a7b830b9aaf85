#pragma once
// The global managers that start-up reads from "mainData" before the rest of
// the engine starts, besides BuildSettings and QualitySettings: the player
// settings, the input axes, the graphics settings and the list of script
// methods to run at start-up. Start-up fails without them, so their classes
// exist here now; they store no fields yet and take their settings with the
// subsystems that read them (colour space, input axes, shaders, scripting).
// Threading: main thread only.

#include "Runtime/Objects/Managers/GameManager.h"

class PlayerSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 129;
    PlayerSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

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

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 300;
    RuntimeInitializeOnLoadManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
};

// Enters the four classes' registration (part of RegisterAllClasses).
void RegisterPreloadedManagerClasses();

// The managers of context slots 0 and 1 (null before they are loaded).
PlayerSettings* GetPlayerSettingsPtr();
InputManager* GetInputManagerPtr();
