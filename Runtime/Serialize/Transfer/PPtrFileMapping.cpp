/*
 * Turns an instance ID into the pair that is stored, and holds the process-wide mapping as an
 * atomic pointer without owning it.
 */
#include "Runtime/Serialize/Transfer/PPtrFileMapping.h"

#include <atomic>

namespace
{
std::atomic<PPtrFileMapping*> s_GlobalMapping{nullptr};
}

void SetGlobalPPtrFileMapping(PPtrFileMapping* mapping) { s_GlobalMapping.store(mapping); }
PPtrFileMapping* GetGlobalPPtrFileMapping() { return s_GlobalMapping.load(); }

void EncodePPtr(PPtrFileMapping* mapping, UInt32 options, SInt32 instanceID, SInt32& fileID, SInt64& pathID)
{
    if (!(options & kReadWriteFromSerializedFile))
    {
        fileID = instanceID; // copies in memory carry the instance ID itself
        pathID = 0;
    }
    else if (mapping != nullptr)
        mapping->InstanceIDToFileAndPathID(instanceID, fileID, pathID, options);
    else
    {
        // DecodePPtr takes the ID back from pathID, so the two fallbacks must change together.
        fileID = 0;
        pathID = instanceID;
    }
}
