/*
 * Looks up a content's image by instance ID on request and owns the scratch record.
 */
#include "Runtime/IMGUI/GUIContent.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture.h"

Texture* GUIContent::GetImage() const
{
    return InstanceIDToObjectOfClass<Texture>(image);
}

GUIContent& GetScratchGUIContent()
{
    static GUIContent scratch;
    return scratch;
}
