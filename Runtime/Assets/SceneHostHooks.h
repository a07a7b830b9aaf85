#pragma once
// What a replacing scene load needs of the host layer, which is built on top
// of this library: the on-screen keyboard is put away before the old scene
// goes, so that no keyboard opened by the old scene's scripts stays up over
// the new one. The platform module installs the hook; without it there is
// no keyboard to hide.
//
// Threading: installed on the main thread at start-up; run on the main
// thread by the scene activation.

struct SceneHostHooks
{
    void (*hideOnScreenKeyboard)() = nullptr;
};

void SetSceneHostHooks(const SceneHostHooks& hooks);
const SceneHostHooks& GetSceneHostHooks();
