#pragma once
// What the data builder command builds with besides the description and its
// folders: the writer of every asset line (textures, generated textures,
// sprites, fonts, the GUI skin, audio, mixers, terrains, navigation meshes,
// animation assets), the check of hand-written objects against the
// engine's classes, the check of shader texts and the engine's table of
// built-in resources. The
// command and the tests that build as the command does take them from here.
#include "Tools/DataBuilder/DataDescription.h"

// Sets those members of `context`; the folders are left as they are.
void SetCommandWriters(DataBuildContext& context);
