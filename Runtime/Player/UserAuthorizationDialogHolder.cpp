/*
 * Destroys a leftover dialog object when no request is pending and answers null on every path, so
 * no single behaviour is picked out.
 */
#include "Runtime/Player/UserAuthorizationDialogHolder.h"

#include "Runtime/Player/GameObjects/DestroyObject.h"

Behaviour* UserAuthorizationDialogHolder::UpdateDialog()
{
    Kyvex::GameObject* gameObject = dialog.Resolve();
    if (requested == 0 && gameObject != nullptr)
        DestroyObjectWithChecks(gameObject);
    return nullptr;
}

UserAuthorizationDialogHolder& GetUserAuthorizationDialogHolder()
{
    static UserAuthorizationDialogHolder holder;
    return holder;
}
