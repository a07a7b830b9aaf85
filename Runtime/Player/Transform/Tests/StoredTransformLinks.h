#pragma once
// The stream form of a Transform with hand-made hierarchy links, for tests
// that give transforms the links a damaged file may hold (loops, foreign or
// missing children, hostile counts) without the checks of SetParent.

#include <cstring>
#include <vector>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"

// The game-object reference and the ten local floats.
inline constexpr size_t kLocalPartSize = 12 + 40;
inline constexpr size_t kReferenceSize = 4 + 8;

inline void AppendInt32(std::vector<UInt8>& bytes, SInt32 value)
{
    const UInt8* raw = reinterpret_cast<const UInt8*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// An instance-ID reference as written outside files: (instance ID, 0).
inline void AppendReference(std::vector<UInt8>& bytes, int instanceID)
{
    AppendInt32(bytes, instanceID);
    const SInt64 zero = 0;
    const UInt8* raw = reinterpret_cast<const UInt8*>(&zero);
    bytes.insert(bytes.end(), raw, raw + 8);
}

inline SInt32 Int32At(const std::vector<UInt8>& bytes, size_t offset)
{
    SInt32 value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The transform's own local part, a stored child list (`childCount` as the
// stored count, then the `children` instance IDs) and parent, then the
// fields of a derived class (a RectTransform's rectangle) as they are.
inline std::vector<UInt8> StoredLinks(Transform& transform, SInt32 childCount, const std::vector<int>& children,
                                      int father)
{
    const std::vector<UInt8> written = WriteStream(transform);
    const size_t linksEnd = kLocalPartSize + 4 + kReferenceSize * (size_t(transform.GetChildrenCount()) + 1);
    std::vector<UInt8> bytes(written.begin(), written.begin() + kLocalPartSize);
    AppendInt32(bytes, childCount);
    for (int child : children)
        AppendReference(bytes, child);
    AppendReference(bytes, father);
    bytes.insert(bytes.end(), written.begin() + linksEnd, written.end());
    return bytes;
}
