#pragma once
// The type-tree kind of script-field serialization: describes the stored
// layout of a script instance's fields as type-tree nodes, in the order and
// form in which the streamed kinds write and read them. A loader compares
// this tree with the one stored beside the data to choose the streamed read
// (same layout) or the read by field name (any other layout).
//
// - Every field node carries its command's meta flags (0x800; Boolean 0x900,
//   Char 0x2000800). 1- and 2-byte fields are aligned after their node.
// - Engine value types get their engine type names ("Vector3f", "ColorRGBA",
//   "BitField", ...); wrappers describe a default native value; an engine
//   object reference is "PPtr<$" + class name + ">".
// - Arrays and lists are "vector" / "Array" / "data" with one element
//   described, whatever their length; class-array elements are "Generic Mono".
// - Nested classes are a node of their simple class name holding their
//   fields. A null nested class field of an instance gets a new object.
// - Serialization callbacks never run.
//
// Threading: the thread building the tree, attached to the runtime.
#include <string>

#include "Runtime/Mono/Serialization/SerializationCommands.h"

const SerializationKindPlugins& GetTypeTreePlugins();

// "PPtr<$" + the class's name + ">", the stored type of a reference to a
// script-visible engine object class.
std::string MakeManagedPPtrTypeName(ScriptingClassPtr klass);
