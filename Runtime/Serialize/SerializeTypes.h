#pragma once
// Fixed-width names used by the serialized formats, the transfer options given
// to every transfer and the meta flags attached to every field.
#include <cstdint>

typedef int8_t SInt8;
typedef uint8_t UInt8;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;

// Transfer options: one 32-bit value per transfer, readable by class routines.
enum TransferInstructionFlags : UInt32
{
    kNoTransferInstructionFlags = 0,
    kReadWriteFromSerializedFile = 0x1,     // PPtrs are file/path pairs
    kIgnoreDebugPropertiesForIndex = 0x20,  // 0x1000 nodes stay unnumbered
    kSerializedFileRead = 0x100,            // every read from a serialized file
    kSwapEndianess = 0x200,                 // the file's byte order is swapped
    kBuildCurrentTypeTree = 0x2000,         // tree built to compare with a stored one
    kPerformCopy = 0x4000,                  // copying an object in memory
    kLoadedByPersistentManager = 0x800000,  // PPtr targets resolved under the manager's lock
    // The unused-asset collector's reference walk: compressed clips neither
    // compress nor read their rotation curves, the script mapper's shader
    // map travels only when it preloads.
    kReferenceWalkForUnusedAssets = 0x2000000,
    kIsBuiltinResourcesFile = 0x1000000,    // no engine-version check, hide flags set
};

// Meta flags carried by type-tree nodes.
enum TransferMetaFlags : UInt32
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 0x1,          // children of a PPtr, inner array of a string
    kStrongPPtrMask = 0x40,           // owning reference: the ID collector follows it
    kIgnoreWithIndexMask = 0x1000,    // unnumbered under option 0x20
    kAlignBytesFlag = 0x4000,         // the stream is aligned after this field
    kAnyChildUsesAlignBytesFlag = 0x8000,
    kVectorNodeFlag = 0x200000,       // the node of a vector or quaternion value
    kNeverBindableFlag = 0x800000,    // animation curves must not bind this field
};
