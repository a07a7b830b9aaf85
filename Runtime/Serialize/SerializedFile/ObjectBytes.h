#pragma once
// Object data written to and read back from memory: the copy of one object
// onto another of the same class, and the byte form clones go through.
#include "Runtime/Serialize/SerializedFile/TransferTarget.h"

#include <vector>

// Empties bytes and writes the object's data into it; false (logged) on failure.
bool WriteObjectToBytes(TransferTarget& object, std::vector<UInt8>& bytes, UInt32 options);
// Reads the object's data from bytes; false (logged) when it read past the end.
bool ReadObjectFromBytes(TransferTarget& object, const std::vector<UInt8>& bytes, UInt32 options);
// Copies source's data onto destination (same class), then wakes destination
// with mode 4. Logs "Source and Destination Types do not match" otherwise.
bool CopyObjectData(TransferTarget& source, TransferTarget& destination);
