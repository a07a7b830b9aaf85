#pragma once
// The data builder's `guiskin` line: the engine's default GUI skin, a
// script object of the engine class GUISkin stored with the script fields
// that class serializes (font, twenty styles, the custom styles, the
// settings), its styles written through the native style's own transfer.
// The styles draw with small textures made here (framed fills, a window with
// its title band, toggles with a check mark), written beside the skin under
// the names of the built-in resource table ("GameSkin/box.png", ...), in
// that table's order.
//
// Single-threaded (the object model's main thread).
#include <string>
#include <vector>

#include "Tools/DataBuilder/DataDescription.h"

// A DescribedSkinWriter.
void WriteDefaultGUISkin(const DescribedSkin& skin, SerializedFileWriter& writer);

// The skin's texture names, texture i at local ID firstTexture + i.
const std::vector<std::string>& DefaultGUISkinTextureNames();
