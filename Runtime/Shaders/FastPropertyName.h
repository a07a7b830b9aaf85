#pragma once
// Shader property names interned to 32-bit indices, so that property
// sheets, parsed passes and draw-time lookups compare integers.
//
// An index is -1 when not initialised. Its top two bits give the
// BuiltinParamKind: 00 a plain property (position in the plain-name table,
// handed out from 0 in order of first use), 01/10/11 a built-in vector,
// matrix or texture parameter of the graphics device (low 30 bits: position
// in that table, see BuiltinParamNames.h).
//
// Before start-up (InitializePropertyNameRegistry) requests are queued and
// the caller's cell is written at start-up; the caller's name must stay
// valid until then (static initialisers pass literals). The queue grows as
// needed.
//
// Threading: no lock; callers use the registry from one thread at a time.
// Ownership: the registry owns its name copies; callers own their cells.
#include <cstdint>

constexpr int32_t kPropertyNameNotInitialised = -1;
constexpr uint32_t kPropertyNameKindShift = 30;
constexpr uint32_t kPropertyNameIndexMask = 0x3FFFFFFFu;

struct FastPropertyName
{
  int32_t index = kPropertyNameNotInitialised;

  FastPropertyName() = default;
  explicit FastPropertyName(const char* name) { Init(&index, name); }

  // Sets *cell to the name's index, interning it when new.
  static void Init(int32_t* cell, const char* name);
  // The name's index, interning it when new; -1 before start-up (nothing
  // is queued: the answer is needed now).
  static int32_t GetOrCreateIndex(const char* name);
  // Never null: "<noninit>" for -1 and for indices that name nothing.
  static const char* GetName(int32_t index);
  // The index of the last registered name (in name order) whose
  // ComputePropertyNameHash equals `hash`, or -1.
  static int32_t FindByNameHash(uint32_t hash);

  bool IsBuiltin() const { return index != kPropertyNameNotInitialised && (index >> kPropertyNameKindShift) != 0; }
  bool operator==(const FastPropertyName& other) const = default;
};

// CRC-32 (zlib's) of the name's bytes, low 28 bits.
uint32_t ComputePropertyNameHash(const char* name);

// Start-up and clean-up of the registry (registered with the engine's
// init/clean-up registry by this library; callable directly by tests).
void InitializePropertyNameRegistry(void* userData = nullptr);
void CleanupPropertyNameRegistry(void* userData = nullptr);
// Registers the two above with the engine's init/clean-up registry (done by
// a static initialiser of this library).
int RegisterPropertyNameRegistryCallbacks();
// Plain names interned so far.
int32_t GetPlainPropertyNameCount();
