/*
 * Moves view IDs to and from their bit forms in network messages and prints them for logs. The
 * writer runs the range test before its first bit, so a refused ID leaves the stream as it was.
 * The reader works out the field widths from the leading bits and checks the remaining length
 * before it takes any field.
 */
#include "Runtime/Network/NetworkViewID.h"

#include <cstdio>

bool NetworkViewIDFits(const NetworkViewID& viewID)
{
    if (viewID.IsScene())
        return viewID.id <= 16383 && viewID.levelPrefix <= 32767;
    return viewID.id < (1u << 29);
}

bool NetworkViewIDWrite(const NetworkViewID& viewID, net::BitStream& stream)
{
    if (!NetworkViewIDFits(viewID))
        return false;
    const uint32_t id = viewID.id;
    const uint32_t prefix = viewID.levelPrefix;
    if (viewID.IsScene())
    {
        // Both fields must fit: ID 5 with prefix 16 takes the 32-bit form although the ID itself
        // is small.
        if (id < 1024 && prefix <= 15)
        {
            stream.WriteBits(0b00, 2);
            stream.WriteBits(prefix, 4);
            stream.WriteBits(id, 10);
        }
        else
        {
            stream.WriteBits(0b100, 3);
            stream.WriteBits(prefix, 15);
            stream.WriteBits(id, 14);
        }
    }
    else if (id <= 16383)
    {
        stream.WriteBits(0b01, 2);
        stream.WriteBits(id, 14);
    }
    else
    {
        stream.WriteBits(0b101, 3);
        stream.WriteBits(id, 29);
    }
    return true;
}

bool NetworkViewIDRead(NetworkViewID& viewID, net::BitStream& stream)
{
    viewID = NetworkViewID{};
    // No form is shorter than 16 bits, so this one check covers the whole short form.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool isLong = false, isWide = false, allocated = false;
    uint64_t prefix = 0, id = 0;
    stream.ReadBit(isLong);
    if (isLong)
    {
        stream.ReadBit(isWide);
        // Two bits are already consumed here, which leaves 32 - 2 = 30 or 64 - 2 = 62.
        if (stream.GetNumberOfUnreadBits() < (isWide ? 62u : 30u))
            return false;
    }
    stream.ReadBit(allocated);
    viewID.type = allocated ? NetworkViewID::kAllocated : NetworkViewID::kScene;
    if (isWide)
        return true;
    const unsigned prefixBits = isLong ? 15 : 4;
    const unsigned sceneIDBits = isLong ? 14 : 10;
    const unsigned allocatedIDBits = isLong ? 29 : 14;
    if (!allocated)
    {
        stream.ReadBits(prefix, prefixBits);
        viewID.levelPrefix = static_cast<uint32_t>(prefix);
    }
    stream.ReadBits(id, allocated ? allocatedIDBits : sceneIDBits);
    viewID.id = static_cast<uint32_t>(id);
    return true;
}

std::string NetworkViewIDToString(const NetworkViewID& viewID)
{
    char text[128];
    if (viewID.IsScene())
        std::snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", viewID.id, viewID.levelPrefix);
    else
        std::snprintf(text, sizeof text, "AllocatedID: %u", viewID.id);
    return text;
}
