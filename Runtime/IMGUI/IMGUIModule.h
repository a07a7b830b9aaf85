#pragma once
// The immediate-mode GUI module: its registration with the engine's module
// lifecycle. Start-up creates the module object (installed as IIMGUI), the
// GUIControlState, the GUIState and the GUIEventDispatcher, stores player-
// loop hooks 458 (the frame's queued events, after the fixed-step loop) and
// 457 (one repaint, in the render step), and lets the frame loop clear the
// GUI event queue at the end of every frame; shut-down undoes all of it.
// Threading: main thread, during start-up and shut-down.

void RegisterIMGUIModuleCallbacks();
// The two lifecycle functions RegisterIMGUIModuleCallbacks declares.
void InitializeIMGUIModule();
void CleanupIMGUIModule();
