#pragma once
// How object references become file/path pairs and back when objects are read
// from or written to a serialized file (transfer option 0x1). The persistent
// manager installs the process-wide mapping; a transfer may carry its own
// (the data-folder builder does). Without any mapping, a reference to instance
// ID i is stored as {0, i} and read back as the path ID.
// The global mapping is set at start-up before any load and read afterwards.
#include "Runtime/Serialize/SerializeTypes.h"

class PPtrFileMapping
{
public:
    virtual ~PPtrFileMapping() {}
    virtual void InstanceIDToFileAndPathID(SInt32 instanceID, SInt32& fileID, SInt64& pathID, UInt32 options) = 0;
    virtual SInt32 FileAndPathIDToInstanceID(SInt32 fileID, SInt64 pathID, UInt32 options) = 0;
};

void SetGlobalPPtrFileMapping(PPtrFileMapping* mapping);
PPtrFileMapping* GetGlobalPPtrFileMapping();

// Encode and decode one reference under the given options and mapping.
void EncodePPtr(PPtrFileMapping* mapping, UInt32 options, SInt32 instanceID, SInt32& fileID, SInt64& pathID);
inline SInt32 DecodePPtr(PPtrFileMapping* mapping, UInt32 options, SInt32 fileID, SInt64 pathID)
{
    if (!(options & kReadWriteFromSerializedFile))
        return fileID;
    if (mapping != nullptr)
        return mapping->FileAndPathIDToInstanceID(fileID, pathID, options);
    return static_cast<SInt32>(pathID);
}
