#pragma once
// The reference-remap kind of script-field serialization: passes every
// engine object reference held by a script instance's fields (object
// references and the nine references of each GUIStyle: eight state
// backgrounds, then the font) through the transfer's functor, in list order
// (arrays element by element). Only reference-bearing fields get commands.
//
// - The functor sees the current meta flags with each command's flags OR-ed
//   in (0x800 for every script field, and those of enclosing nested-class
//   and class-array fields). A null reference passes 0.
// - Reference fields are always re-stored from their (possibly new) IDs: the
//   wrapper of the ID's object, or null when the object is gone or not of
//   the field's class. Styles are always re-stored and get their
//   "InternalOnAfterDeserialize"; a null style field receives a new style.
// - With write-back, a null array or list field receives an empty one and
//   OnAfterDeserialize runs; OnBeforeSerialize runs for every remap.
//
// Threading: the thread running the remap, attached to the runtime.
#include "Runtime/Mono/Serialization/SerializationCommands.h"

const SerializationKindPlugins& GetPPtrRemapPlugins();
