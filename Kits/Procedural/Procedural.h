#pragma once
// The procedural-texture kit: a linker that joins packages of texture graphs
// into one linked binary of chosen outputs, and a render engine that opens
// such a binary and computes its outputs into pixel blocks.
//
// Packages ("assemblies") are in this kit's own format (written by
// Kits/Procedural/PackageFormat.h). A package holds prototypes (graphs); each
// has UID-tagged inputs and outputs. An output is one generator: a solid
// colour, a linear gradient, a checker, value noise, or a resampled image
// input. Inputs named "$outputsize" (two ints, log2 width and height),
// "$randomseed" (int, the noise seed) and "$time" (float, shifts the noise)
// have these meanings for every output of their prototype.
//
// Every operation returns a status: 0 (Substance_Error_None) for success,
// otherwise one of the SubstanceError codes below, a distinct one per kind of
// failure. Outputs are written only on success.
//
// Threading: a context and everything made from it is used by one thread at
// a time (the procedural-texture worker); the kit locks nothing. Callbacks
// run on the calling thread, inside the operation that triggers them; they
// may call the kit on the same handle, but not destroy it or its context.
// Ownership: each Create/Init has its Destroy; a handle must be destroyed
// before its context. Pixel blocks handed out by substanceHandleTakeOutputs
// belong to the caller (see there).
#include <cstddef>
#include <cstdint>

extern "C" {

enum SubstanceError : unsigned int
{
    Substance_Error_None = 0,
    Substance_Error_InvalidArgument = 1,     // a null pointer or a count/parameter out of its range
    Substance_Error_VersionNotSupported = 2, // context version other than the one below
    Substance_Error_PlatformNotSupported = 3,
    Substance_Error_UnknownCallbackType = 4,
    Substance_Error_BadPackage = 5,         // package bytes malformed (or UIDs repeated inside it)
    Substance_Error_BadLinkedBinary = 6,    // linked binary malformed or shorter than it says
    Substance_Error_BinaryNotAligned = 7,   // linked binary not 8-byte aligned
    Substance_Error_UnknownUid = 8,         // no input or output with that UID
    Substance_Error_IndexOutOfRange = 9,    // input or output index past the last one
    Substance_Error_TypeMismatch = 10,      // value type differs from the input's type
    Substance_Error_FormatNotSupported = 11, // pixel format this kit does not produce
    Substance_Error_BadFlags = 12,          // flags or mode value not accepted by the operation
    Substance_Error_OutOfMemory = 13,       // an allocation (callback 5 or the default) failed
    Substance_Error_NothingToLink = 14,     // link before any package was pushed
    Substance_Error_NotComputed = 15,       // take of an output that has no computed result
    Substance_Error_BadShuffle = 16,        // channel entry with an unknown source or a channel outside 0-3
};

// Context versions and the linker's platform code.
constexpr unsigned int SUBSTANCE_LINKER_VERSION = 0x10001;
constexpr unsigned int SUBSTANCE_ENGINE_VERSION = 0x10004;
constexpr unsigned int Substance_Linker_Platform_Default = 27;

// Input types. Values are passed as float[n] or int[n] (n = component count),
// an image as a SubstanceTextureInput.
enum SubstanceInputType : unsigned int
{
    Substance_IType_Float = 0,
    Substance_IType_Float2 = 1,
    Substance_IType_Float3 = 2,
    Substance_IType_Float4 = 3,
    Substance_IType_Integer = 4,
    Substance_IType_Image = 5,
    Substance_IType_Integer2 = 8,
    Substance_IType_Integer3 = 9,
    Substance_IType_Integer4 = 10,
};

// Pixel format codes. Outputs: only RGBA (8 bits per channel) and PVRTC4
// (PVRTC 4 bits per pixel, one colour per 4 x 4 block) are produced; the
// compressed codes DXT1, DXT5 and ETC1 are named so that callers can pass
// them, and are refused with Substance_Error_FormatNotSupported. Image
// inputs: RGBA, RGB, L (luminance), each with the 16-bit bit (0x10).
enum SubstancePixelFormat : unsigned int
{
    Substance_PF_RGBA = 0,
    Substance_PF_DXT1 = 1,
    Substance_PF_PVRTC4 = 7,
    Substance_PF_RGB = 8,
    Substance_PF_ETC1 = 11,
    Substance_PF_L = 12,
    Substance_PF_16b = 0x10,
    Substance_PF_DXT5 = 17,
};

// ---------------------------------------------------------------- linker

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

enum SubstanceLinkerCallbackType : unsigned int
{
    // SubstanceLinkerUIDCollisionCallback, called inside a push for every
    // UID of the pushed package that was already taken and got a new one.
    Substance_Linker_Callback_UIDCollision = 4,
};

enum SubstanceLinkerUIDCollisionType : unsigned int
{
    Substance_Linker_UIDCollision_Output = 0,
    Substance_Linker_UIDCollision_Input = 1,
};

typedef void (*SubstanceLinkerUIDCollisionCallback)(SubstanceLinkerHandle* handle, unsigned int kind,
                                                    unsigned int previousUid, unsigned int newUid);

enum SubstanceLinkerSelect : unsigned int
{
    Substance_Linker_Select_Select = 1,      // add the output with the given UID to the selection
    Substance_Linker_Select_UnselectAll = 2, // clear the selection (UID 0)
};

// One channel of a shuffled output: the channel `channel` (0-3: R, G, B, A)
// of the output `sourceUid`, mapped through the levels when they are used:
// value' = levelLow + value * (levelHigh - levelLow), so (0, 1) passes a
// channel unchanged and (1, 0) inverts it.
struct SubstanceLinkerChannel
{
    unsigned int sourceUid;
    int channel;
    float levelLow;
    float levelHigh;
};

// The channel description of a shuffled output (68 bytes): entry i fills
// byte i of each 8-bit RGBA pixel; useLevels 0 ignores the levels.
struct SubstanceLinkerShuffle
{
    SubstanceLinkerChannel channels[4];
    int useLevels;
};
static_assert(sizeof(SubstanceLinkerShuffle) == 68, "channel description is 68 bytes");

// The only output layout: one byte per channel in the entries' order.
constexpr unsigned int Substance_Linker_Layout_Bytes = 2;

unsigned int substanceLinkerCreateContext(SubstanceLinkerContext** context, unsigned int version,
                                          unsigned int platform);
// type 4 only; function is a SubstanceLinkerUIDCollisionCallback (null unsets).
// Applies to every handle of the context.
unsigned int substanceLinkerSetCallback(SubstanceLinkerContext* context, unsigned int type, void* function);
unsigned int substanceLinkerCreateHandle(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
// Adds every prototype of the package. UIDs already taken in this handle (a
// second push of the same package) are renamed, each reported through the
// collision callback. The bytes are copied; nothing is kept.
unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* bytes,
                                                     size_t size);
// Makes a new output from channels of pushed outputs; *uid receives its UID.
// pixelFormat: Substance_PF_RGBA or Substance_PF_PVRTC4; mipmapCount: levels,
// 0 = full chain down to 1 x 1; layout: Substance_Linker_Layout_Bytes.
unsigned int substanceLinkerHandleAddShuffledOutput(SubstanceLinkerHandle* handle, unsigned int* uid,
                                                    unsigned int pixelFormat, unsigned int mipmapCount,
                                                    unsigned int layout, const SubstanceLinkerShuffle* description);
// Fixes a non-image input at link time: the linked binary holds the value
// and no longer lists the input. Ints are converted for float inputs;
// components past the input's count are ignored.
unsigned int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned int uid,
                                                   const int values[4]);
// mode: a SubstanceLinkerSelect. With nothing selected, every output pushed
// or shuffled is linked.
unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned int mode, unsigned int uid);
// Writes the linked binary: *bytes (8-byte aligned) stays valid until the
// handle is destroyed or links again.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** bytes, size_t* size);
unsigned int substanceLinkerDestroyHandle(SubstanceLinkerHandle* handle);
unsigned int substanceLinkerDestroyContext(SubstanceLinkerContext* context);

// ---------------------------------------------------------------- engine

struct SubstanceContext;
struct SubstanceHandle;

// An image: an input value (Substance_IType_Image) and the record of the
// input-image callbacks. 16 bytes. Rows are tightly packed, top row first;
// pixelFormat is an image-input code of SubstancePixelFormat.
struct SubstanceTextureInput
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat;
    uint8_t channelsOrder; // 0 (R, G, B, A) is the only order
    uint8_t mipmapCount;   // levels present; the kit reads level 0
    uint8_t reserved;
};
static_assert(sizeof(SubstanceTextureInput) == 16, "image record is 16 bytes");

// A computed output as handed out (16 bytes). buffer holds level 0 then each
// following level, smallest last: RGBA rows (width x 4 bytes each) or PVRTC
// 4 bpp words (each level stored at least 8 x 8, blocks in Morton order).
struct SubstanceTexture
{
    void* buffer;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t reserved[2];
    uint8_t mipmapCount; // as requested at link: 0 = full chain
    uint8_t reserved2;
};
static_assert(sizeof(SubstanceTexture) == 16, "output record is 16 bytes");

struct SubstanceInputDesc
{
    unsigned int inputId; // UID
    unsigned int inputType; // SubstanceInputType
    union
    {
        float asFloat[4];
        int asInt[4];
    } defaultValue; // zero for images
    const char* identifier; // the input's name, valid while the handle lives
};

struct SubstanceOutputDesc
{
    unsigned int outputId; // UID
    unsigned int level0Width; // at the current "$outputsize"
    unsigned int level0Height;
    unsigned int mipmapCount; // as linked: 0 = full chain
    unsigned int pixelFormat; // Substance_PF_RGBA or Substance_PF_PVRTC4
};

// Computation resources (112 bytes). cpusUse: one byte per core, 9 may use,
// 1 may not (this kit computes on the calling thread whatever they say);
// systemMemoryBudget: bytes a computation may use, 0 = no limit. The
// reserved bytes must be 0.
struct SubstanceHardResources
{
    uint8_t reserved0[4];
    uint8_t cpusUse[32];
    uint8_t reserved1[36];
    uint64_t systemMemoryBudget;
    uint8_t reserved2[32];
};
static_assert(sizeof(SubstanceHardResources) == 112, "resources record is 112 bytes");
static_assert(offsetof(SubstanceHardResources, systemMemoryBudget) == 72, "budget at byte 72");

enum SubstanceCallbackType : unsigned int
{
    Substance_Callback_OutputCompleted = 2,       // SubstanceOutputCompletedCallback
    Substance_Callback_MemoryBudgetExceeded = 3,  // SubstanceMemoryBudgetExceededCallback
    Substance_Callback_Malloc = 5,                // SubstanceMallocCallback
    Substance_Callback_Free = 6,                  // SubstanceFreeCallback
    Substance_Callback_InputImageLock = 9,        // SubstanceInputImageLockCallback
    Substance_Callback_InputImageUnlock = 10,     // SubstanceInputImageUnlockCallback
};

// Inside substanceHandleCompute, once per computed output (index as for
// substanceHandleDescribeOutput); the output may be taken from here.
typedef void (*SubstanceOutputCompletedCallback)(SubstanceHandle* handle, unsigned int outputIndex);
// Inside substanceHandleCompute, before an output whose computation needs
// more than the budget. The callback may raise the budget with
// substanceHandleSetResources; it is called again while a raised budget is
// still too small, and the output is computed in any case.
typedef void (*SubstanceMemoryBudgetExceededCallback)(SubstanceHandle* handle, size_t neededBytes,
                                                      size_t budgetBytes);
// Every block the kit uses (working images, output blocks); null on failure.
// Without these two the kit uses aligned_alloc and free.
typedef void* (*SubstanceMallocCallback)(size_t bytes, size_t alignment);
typedef void (*SubstanceFreeCallback)(void* block);
// Inside substanceHandleCompute, before an image input is read. The record
// holds the request (width and height of the output, Substance_PF_RGBA, one
// level, pixels null); the callback points `pixels` at the image and may
// change width, height and pixelFormat to describe what it gives. When
// pixels is still null afterwards, the image last set with
// substanceHandleSetInput is read; without one the image is all zero.
typedef void (*SubstanceInputImageLockCallback)(SubstanceHandle* handle, unsigned int inputIndex,
                                                SubstanceTextureInput* image);
// After the image of the matching lock has been read.
typedef void (*SubstanceInputImageUnlockCallback)(SubstanceHandle* handle, unsigned int inputIndex,
                                                  SubstanceTextureInput* image);

// owner: any address, kept; reserved must be 0.
unsigned int substanceEngineCreateContext(SubstanceContext** context, void* owner, unsigned int version,
                                          unsigned int reserved);
// function: the callback type's function (null unsets).
unsigned int substanceEngineSetCallback(SubstanceContext* context, unsigned int type, void* function);
// Opens a linked binary (8-byte aligned). size 0 reads the size from the
// binary itself. The binary is parsed; nothing of it is kept. reserved: null.
unsigned int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* binary,
                                 size_t size, void* reserved);
// Substance_Error_IndexOutOfRange past the last input.
unsigned int substanceHandleDescribeInput(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* desc);
// flags 0: set the value (type must be the input's; value points at its
// components or at a SubstanceTextureInput, which is copied: its pixels must
// stay valid until the computations that read them are done).
// flags 0x800: a hint that the input will change; value unused, nothing set.
unsigned int substanceHandleSetInput(SubstanceHandle* handle, unsigned int flags, unsigned int index,
                                     unsigned int type, const void* value, void* reserved);
// flags 2: queue the outputs for the next compute; 0x802: a hint that they
// will be asked for (nothing is queued). Every UID must be an output's.
unsigned int substanceHandleQueueOutputs(SubstanceHandle* handle, unsigned int flags, const unsigned int* uids,
                                         unsigned int count, void* reserved);
// flags and reservedCount 0, reserved null.
unsigned int substanceHandleSetResources(SubstanceHandle* handle, unsigned int flags,
                                         const SubstanceHardResources* resources, void* reserved,
                                         unsigned int reservedCount);
// Computes every queued output, in queue order, then empties the queue.
// A result not taken is dropped at the next compute of that output, at a
// flush, or at destruction. Returns the first failure (the other outputs are
// still computed), e.g. Substance_Error_OutOfMemory.
unsigned int substanceHandleCompute(SubstanceHandle* handle, unsigned int flags);
unsigned int substanceHandleDescribeOutput(SubstanceHandle* handle, unsigned int index, SubstanceOutputDesc* desc);
// flags 2 (by UID), count 1: hands out the computed result of output `uid`.
// texture->buffer came from the malloc callback (or aligned_alloc); the
// caller frees it with the matching free.
unsigned int substanceHandleTakeOutputs(SubstanceHandle* handle, unsigned int flags, unsigned int uid,
                                        unsigned int count, SubstanceTexture* texture);
// Empties the queue and drops results not taken.
unsigned int substanceHandleFlushQueue(SubstanceHandle* handle);
unsigned int substanceHandleDestroy(SubstanceHandle* handle);
unsigned int substanceEngineDestroyContext(SubstanceContext* context);

} // extern "C"
