#pragma once
// SubstanceLinkedData: the result of linking one batch of procedural
// materials: the linked binary and the render-engine handle opened on it,
// shared by every material of the batch.
// Threading: the reference and pending-result counts change atomically from
// the main thread (materials) and the procedural worker (snapshots); the
// rest is written once by the linking thread before the data is shared.
// Ownership: reference counted; the last Release destroys the engine handle
// and frees the binary unless the package keeps it (then the package owns
// it).
#include <atomic>
#include <cstdint>

struct SubstanceHandle;

struct alignas(32) SubstanceLinkedData
{
  // Allocates one (32-byte aligned, "Substance" memory) with no reference
  // yet; null when the memory cannot be had.
  static SubstanceLinkedData* Create();

  void AddRef() { refCount.fetch_add(1, std::memory_order_seq_cst); }
  void Release();

  const uint8_t* binary = nullptr;         // what the engine handle was opened on
  SubstanceHandle* engineHandle = nullptr; // the kit's render-engine handle
  std::atomic<int32_t> refCount{0};        // materials and snapshots holding it, plus the creator while linking
  std::atomic<int32_t> pendingResults{0};  // materials linked whose first outputs have not arrived
  bool binaryOwnedByPackage = false;       // the package's kept copy: never freed here
  int memoryBudgetLevel = 0;
  int idleBudgetLevel = 4;
};
