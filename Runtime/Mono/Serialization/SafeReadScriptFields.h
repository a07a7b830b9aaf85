#pragma once
// The safe-read kind of script-field serialization: reads a script
// instance's fields from data stored by an older layout of its class, guided
// by the stored type tree. Every field is looked up by name (or by the name
// its FormerlySerializedAs attribute gives) among the stored node's children,
// in either byte order.
//
// - A field that is not stored keeps its value; stored fields the class no
//   longer has are never visited.
// - A number stored as another number type is converted where the safe
//   reader has a conversion (int to float, any integer width to another,
//   float and double both ways), else keeps its value. Strings and numbers
//   do not convert: a string field stored as another type becomes empty.
// - Engine value types (vectors, colours, matrices, masks) and the members
//   of curves, gradients, offsets and styles are read member by member, so a
//   member that is not stored keeps its value.
// - A stored array replaces the field's elements: the managed array is
//   reused when its length (a list: its count) equals the stored count, else
//   a new one replaces it; a stored non-array leaves an empty array.
//   Class-array elements keep the values of fields their stored element lacks
//   when the array was reused.
// - Object references resolve to the engine object's wrapper, or null when
//   the object is missing or not of the field's (element) class.
// - A null nested class field gets a new object even when nothing is stored
//   for it (then without its OnAfterDeserialize); OnAfterDeserialize of an
//   implementing object runs after its fields, OnBeforeSerialize never.
// - A stored count larger than the object's remaining bytes allocates
//   nothing, reads as empty and reports the damaged data once.
//
// Threading: the loading thread or the main thread, attached to the runtime.
#include "Runtime/Mono/Serialization/SerializationCommands.h"

const SerializationKindPlugins& GetSafeReadPlugins();
