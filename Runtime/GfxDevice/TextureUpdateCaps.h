#pragma once
// A capability of the graphics device: whether engine code that changes a
// texture piece by piece (the font atlas) writes into the texture's CPU
// image and uploads it whole, instead of uploading each changed
// sub-rectangle. No device of this system asks for it; tests switch it.
//
// Threading: main thread.

bool TextureUpdatesGoThroughCPUCopy();
void SetTextureUpdatesGoThroughCPUCopy(bool throughCPUCopy);
