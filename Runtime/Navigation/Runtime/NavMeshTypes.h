#pragma once
// The words every navigation-runtime operation speaks: polygon references
// and status words.
//
// dtPolygonRef (64 bits): bits 0-15 polygon index in its tile (or off-mesh
// link slot), bits 16-19 kind (0 polygon, 1 off-mesh link), bits 20-47 tile
// slot (0 for off-mesh links), bits 48-63 salt of the slot. 0 names nothing.
// A reference stays valid while its slot keeps the salt it was made with.
//
// NavStatus (32 bits): exactly one of failure, success, in progress in the
// high bits; detail bits in the low 24.
#include <cstdint>

typedef uint64_t dtPolygonRef;
typedef uint32_t NavStatus;

enum : NavStatus
{
    NAV_FAILURE = 0x80000000u,
    NAV_SUCCESS = 0x40000000u,
    NAV_IN_PROGRESS = 0x20000000u,
    NAV_STATUS_DETAIL_MASK = 0x00FFFFFFu,
    NAV_WRONG_MAGIC = 0x1,
    NAV_WRONG_VERSION = 0x2,
    NAV_OUT_OF_MEMORY = 0x4,
    NAV_INVALID_PARAM = 0x8,
    NAV_BUFFER_TOO_SMALL = 0x10,
    NAV_OUT_OF_NODES = 0x20,
    NAV_PARTIAL_RESULT = 0x40,
};

inline bool NavStatusFailed(NavStatus status) { return (status & NAV_FAILURE) != 0; }
inline bool NavStatusSucceeded(NavStatus status) { return (status & NAV_SUCCESS) != 0; }
inline bool NavStatusInProgress(NavStatus status) { return (status & NAV_IN_PROGRESS) != 0; }
inline bool NavStatusDetail(NavStatus status, NavStatus detail) { return (status & detail) != 0; }

enum
{
    kNavRefKindPolygon = 0,
    kNavRefKindOffMeshLink = 1,
};

inline uint32_t NavRefIndex(dtPolygonRef ref) { return uint32_t(ref & 0xFFFF); }
inline uint32_t NavRefKind(dtPolygonRef ref) { return uint32_t((ref >> 16) & 0xF); }
inline uint32_t NavRefTileSlot(dtPolygonRef ref) { return uint32_t((ref >> 20) & 0xFFFFFFF); }
inline uint32_t NavRefSalt(dtPolygonRef ref) { return uint32_t(ref >> 48); }
inline bool NavRefIsOffMeshLink(dtPolygonRef ref) { return (ref & 0xF0000) == 0x10000; }

inline dtPolygonRef NavTileRef(uint32_t slot, uint32_t salt)
{
    return (dtPolygonRef(slot & 0xFFFFFFF) << 20) | (dtPolygonRef(salt & 0xFFFF) << 48);
}
inline dtPolygonRef NavOffMeshLinkRef(uint32_t index, uint32_t salt)
{
    return dtPolygonRef(index & 0xFFFF) | 0x10000 | (dtPolygonRef(salt & 0xFFFF) << 48);
}
// The salt after a slot is freed: the next 16-bit value, never 0.
inline uint32_t NavNextSalt(uint32_t salt)
{
    uint32_t next = (salt + 1) & 0xFFFF;
    return next == 0 ? 1 : next;
}
