#pragma once
// GameManager and its two kinds: project-wide settings and services
// (GlobalGameManager, loaded once from "mainData" and kept until shutdown)
// and per-scene settings (LevelGameManager, arriving and leaving with each
// scene). Every manager sits in one slot of the manager context; destroying
// a manager empties the slots that hold it.
// Threading: main thread only.

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/ObjectTransfer.h"

class GameManager : public Object
{
public:
    static constexpr int kClassID = kClassID_GameManager;

    GameManager(MemLabelIdentifier label, int mode) : Object(label) {}

    void CleanupBeforeDestroy() override;
    int GetClassID() const override { return kClassID; }

    // Whether the manager holds content of its scene: true unless a manager
    // says otherwise (scene settings without visibility data, navigation
    // settings without a mesh).
    virtual bool HasContent() const { return true; }
    // Networking managers disconnect here when the application quits.
    virtual void CloseConnectionsOnQuit() {}
    // Networking managers poll here once per frame.
    virtual void UpdateConnections() {}

    static void RegisterClass();
};

class GlobalGameManager : public GameManager
{
public:
    static constexpr int kClassID = 6;

    GlobalGameManager(MemLabelIdentifier label, int mode) : GameManager(label, mode) {}
    // A manager is named after its class ("TagManager").
    const char* GetName() const override { return GetClassName(); }
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();
};

class LevelGameManager : public GameManager
{
public:
    static constexpr int kClassID = 3;

    LevelGameManager(MemLabelIdentifier label, int mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetClassName(); }
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    static void RegisterClass();
};
