#pragma once
// GUIContent: what a control shows: a text, a tooltip and an image. Script
// code hands its content object to the native side by filling the one
// process-wide scratch record just before each native call (the strings
// are copied, the image becomes the instance ID of a live texture or 0).
// Windows keep a copy of their title.
//
// Plain value type; the scratch record belongs to the main thread.
#include "Runtime/Foundation/Types/UTF16String.h"

class Texture;

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int image = 0;  // instance ID of a texture; 0 = none

    // The image when it resolves to a live texture, else null.
    Texture* GetImage() const;
};

// The record script content is converted into; lives for the process.
GUIContent& GetScratchGUIContent();
