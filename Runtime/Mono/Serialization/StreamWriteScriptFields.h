#pragma once
// The write kind of script-field serialization: values in command order, in
// the machine's byte order, without names or types. 1- and 2-byte values,
// arrays of them and every string are followed by zero fill to a multiple of
// 4; nothing else is aligned. Arrays and lists are an SInt32 count and their
// elements; object references are a file ID and a path ID; curves,
// gradients, offsets and styles are their native records' stream forms, a
// null one written as a freshly constructed object's. OnBeforeSerialize runs
// on each implementing object before its first field.
//
// Threading: the thread that writes, attached to the runtime.
#include "Runtime/Mono/Serialization/SerializationCommands.h"

const SerializationKindPlugins& GetStreamWritePlugins();
