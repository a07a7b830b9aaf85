#pragma once
// SubstanceArchive: the asset holding one package of the procedural-texture
// kit (its assembly bytes), which linking pushes into the kit's linker.
// The bytes live in SubstanceArchiveData, a reference-counted companion that
// procedural materials and their queued snapshots hold on their own, so the
// package outlives the asset object while anything still links or computes
// from it. The companion also keeps, per prototype (graph) name, a copy of
// a linked binary so that a material need not be linked again.
//
// Threading: the asset object is main-thread (reads may run on the loading
// thread). SubstanceArchiveData's reference count is atomic; its fields are
// written by the thread that links (one batch at a time) and read by the
// threads holding a reference.
// Ownership: the archive holds the creator's reference of its data; each
// kept linked binary belongs to the data and is freed with it.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ThreadSharedObject.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"

class SubstanceArchiveData : public ThreadSharedObject
{
public:
  // Create with KYVEX_NEW(SubstanceArchiveData, label)(label).
  explicit SubstanceArchiveData(MemLabelIdentifier label) : ThreadSharedObject(label) {}
  ~SubstanceArchiveData() override;

  // Prototype name -> a linked binary kept for it (32-byte aligned,
  // "Substance" memory).
  std::map<std::string, uint8_t*> linkedBinaries;
  int archiveInstanceID = 0;
  std::vector<uint8_t> packageData; // the package's assembly bytes
  // Used and cleared within one link batch: whether the package went into
  // the batch's linker, and the prototypes already linked from it.
  bool pushed = false;
  std::set<std::string> pushedPrototypes;
};

class SubstanceArchive : public NamedObject
{
public:
  static constexpr int kClassID = 184;

  SubstanceArchive(MemLabelIdentifier label, int mode);
  ~SubstanceArchive() override;
  int GetClassID() const override { return kClassID; }
  KYVEX_DECLARE_OBJECT_TRANSFERS
  static void RegisterClass();

  void AwakeAfterLoad(int mode) override;

  SubstanceArchiveData* GetPackageData() const { return m_PackageData; }

  // Keeps a copy of a linked binary under the prototype name. False, with a
  // warning, when one is already kept (the first stays) or the memory
  // cannot be had.
  static bool SaveLinkedData(SubstanceArchiveData& data, const std::string& prototypeName, const uint8_t* bytes,
                             size_t size);
  static bool HasLinkedData(const SubstanceArchiveData& data, const std::string& prototypeName);
  // The kept binary; null when none (callers ask HasLinkedData first).
  static uint8_t* GetLinkedData(const SubstanceArchiveData& data, const std::string& prototypeName);

private:
  SubstanceArchiveData* m_PackageData;
};
