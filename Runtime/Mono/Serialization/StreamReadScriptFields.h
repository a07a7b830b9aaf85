#pragma once
// The native-order and swapped-order read kinds of script-field
// serialization: read what the write kind wrote (same layout; in this
// machine's byte order, or in the other one for files of the other byte
// order) into the fields of an instance in place.
//
// - Swapped order reverses every stored unit of 2, 4 or 8 bytes on its own
//   (numbers, counts, lengths, each float of the engine value types); bytes,
//   string bytes and a Color32's four bytes stay in stream order. Its list
//   is rebuilt for every object read, so build-time messages repeat per read.
// - Scalars and engine value types are copied straight into the field; a
//   Boolean receives the stored byte unchanged (a stored 2 stays 2, so code
//   comparing it with true may see neither true nor false: kept, as stored
//   data must read back bit for bit).
// - Strings are new managed strings cut at the first zero byte.
// - Arrays and lists: an array whose length equals the stored count is
//   reused, otherwise a new one replaces it; a list keeps its backing array
//   when its count equals the stored count, and a null list field gets a new
//   list. The count goes to the list's own count field.
// - Curves, gradients, offsets and styles are read into the object in the
//   field (a new one when null); each style read gets its
//   "InternalOnAfterDeserialize" once, after it is stored.
// - Object references resolve to the engine object's wrapper, or null when
//   the object is missing or not of the field's (element) class.
// - A stored length or count that the remaining bytes cannot hold reports
//   the damaged data once and reads as 0; every later value reads as zero,
//   as after the end of a short stream.
// - OnAfterDeserialize runs on each implementing object after its last field.
//
// Threading: the loading thread or the main thread, attached to the runtime.
#include "Runtime/Mono/Serialization/SerializationCommands.h"

const SerializationKindPlugins& GetStreamReadPlugins();
const SerializationKindPlugins& GetStreamReadSwapPlugins();
