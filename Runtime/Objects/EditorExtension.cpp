/*
 * Registers EditorExtension through the shared RegisterClassAfterBase helper, naming Object as
 * base.
 */
#include "Runtime/Objects/EditorExtension.h"

#include "Runtime/Objects/ClassRegistration.h"

void EditorExtension::RegisterClass()
{
    RegisterClassAfterBase<EditorExtension, Object>("EditorExtension", false);
}
