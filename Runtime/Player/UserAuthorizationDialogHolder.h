#pragma once
// The holder of a modal user-authorisation dialog, asked by the GUI event
// dispatch before each event: a script component it answers would be the
// only behaviour offered the event. The player never shows such a dialog
// (the host answers the scripts' authorisation requests), so the request
// flag is never raised and every call answers null: events go to all GUI
// behaviours. A dialog game object left behind is destroyed.
//
// Threading: main thread only (the GUI event dispatch). One process-wide
// instance; it owns nothing (the dialog game object belongs to the scene).

#include <cstdint>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

class Behaviour;

struct UserAuthorizationDialogHolder
{
    int32_t requested = 0;                  // a dialog is wanted; never raised in the player
    PPtr<Kyvex::GameObject> dialog;         // the dialog's game object, 0 when none

    // With no request, destroys a dialog game object that still exists
    // (through the guarded destroy) and answers null.
    Behaviour* UpdateDialog();
};

UserAuthorizationDialogHolder& GetUserAuthorizationDialogHolder();
