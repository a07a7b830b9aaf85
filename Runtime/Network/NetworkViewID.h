#pragma once
// NetworkViewID: the name of a network view on every peer. A scene ID comes
// from the loaded scene (and the level prefix of its level); an allocated ID
// comes from a batch of IDs that belongs to one player. On the wire it takes
// 16 bits while its fields fit the short forms and 32 bits otherwise:
//   0 0 prefix(4) id(10)     scene, id < 1024, prefix <= 15
//   0 1 id(14)               allocated, id <= 16383
//   1 0 0 prefix(15) id(14)  scene, id <= 16383, prefix <= 32767
//   1 0 1 id(29)             allocated, id < 2^29
// A reader also accepts "1 1 type" (a 64-bit form that is never written)
// and takes it as ID 0.
#include <cstdint>
#include <string>

#include "Kits/Net/BitStream.h"

struct NetworkViewID
{
    enum Type : uint32_t
    {
        kAllocated = 0,
        kScene = 1,
    };

    uint32_t levelPrefix = 0;  // scene IDs only
    uint32_t id = 0;
    uint32_t type = kAllocated;

    static NetworkViewID Scene(uint32_t id, uint32_t levelPrefix) { return NetworkViewID{levelPrefix, id, kScene}; }
    static NetworkViewID Allocated(uint32_t id) { return NetworkViewID{0, id, kAllocated}; }

    bool IsScene() const { return type == kScene; }
    bool IsUnassigned() const { return levelPrefix == 0 && id == 0 && type == 0; }
    bool operator==(const NetworkViewID& o) const
    {
        return levelPrefix == o.levelPrefix && id == o.id && type == o.type;
    }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }

    // Stored inside a network view as "NetworkViewID": the ID and the type
    // (the level prefix comes from the loaded level, not the file).
    static const char* GetTypeString() { return "NetworkViewID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};

// Whether one of the forms above holds the ID's fields: only such an ID can
// name a view in a message.
bool NetworkViewIDFits(const NetworkViewID& viewID);
// Writes the shortest form that holds the ID; false (nothing written) when
// its fields fit no form.
bool NetworkViewIDWrite(const NetworkViewID& viewID, net::BitStream& stream);
// Reads one ID into `viewID` (reset to all zero first); false when too few
// bits are left for the announced form.
bool NetworkViewIDRead(NetworkViewID& viewID, net::BitStream& stream);
// "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
std::string NetworkViewIDToString(const NetworkViewID& viewID);
