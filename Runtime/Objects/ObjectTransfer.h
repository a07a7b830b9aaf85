#pragma once
// How object classes take part in serialization. Each class writes one
// routine, `template<class TransferFunction> void Transfer(TransferFunction&)`,
// which runs its base class's routine first. KYVEX_DECLARE_OBJECT_TRANSFERS
// (in the class) and KYVEX_IMPLEMENT_OBJECT_TRANSFERS (in its source file)
// instantiate it for every transfer kind behind Object's virtual transfer
// operations. ObjectTransferTarget is what serialized-file reading and object
// copies use to reach an object.
// Threading: as the transfer that runs (reads may run on the loading thread).

#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializedFile/TransferTarget.h"

// In the class body: the transfer operations of the class.
#define KYVEX_DECLARE_OBJECT_TRANSFERS                                                     \
    void BuildTypeTree(TypeTree& tree, UInt32 options) override;                           \
    void TransferStreamWrite(StreamWriteTransfer& transfer) override;                      \
    void TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) override;              \
    void TransferStreamRead(StreamReadTransfer& transfer) override;                        \
    void TransferStreamReadSwap(StreamReadTransferSwap& transfer) override;                \
    void TransferSafeRead(SafeReadTransfer& transfer) override;                            \
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;                         \
    static const char* GetTypeString() { return ClassIDToName(kClassID); }                \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

// In the class's source file, after Transfer: the operations, each running
// Transfer.
#define KYVEX_IMPLEMENT_OBJECT_TRANSFERS(ClassName)                                                        \
    void ClassName::BuildTypeTree(TypeTree& tree, UInt32 options)                                          \
    {                                                                                                      \
        BuildTypeTreeOf(*this, ClassIDToName(kClassID), tree, options);                                    \
    }                                                                                                      \
    void ClassName::TransferStreamWrite(StreamWriteTransfer& transfer) { Transfer(transfer); }             \
    void ClassName::TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) { Transfer(transfer); }     \
    void ClassName::TransferStreamRead(StreamReadTransfer& transfer) { Transfer(transfer); }               \
    void ClassName::TransferStreamReadSwap(StreamReadTransferSwap& transfer) { Transfer(transfer); }       \
    void ClassName::TransferSafeRead(SafeReadTransfer& transfer)                                           \
    {                                                                                                      \
        TransferRootSafeRead(transfer, *this, ClassIDToName(kClassID));                                    \
    }                                                                                                      \
    void ClassName::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }     \
    /* Subclasses run this routine from their own. */                                        \
    template void ClassName::Transfer(TypeTreeBuilder&);                                     \
    template void ClassName::Transfer(StreamWriteTransfer&);                                 \
    template void ClassName::Transfer(StreamWriteTransferSwap&);                             \
    template void ClassName::Transfer(StreamReadTransfer&);                                  \
    template void ClassName::Transfer(StreamReadTransferSwap&);                              \
    template void ClassName::Transfer(SafeReadTransfer&);                                    \
    template void ClassName::Transfer(PPtrRemapTransfer&);

// Meta flags of the references between a game object and its components.
const UInt32 kOwnerReferenceMetaFlags = 0x10041;

// Transfers a direct object pointer as a PPtr. When the transfer changes the
// reference (a read, or a remap that writes back), the pointer follows it,
// resolved the way every reference read is (on the loading thread through
// the persistent manager's locked path).
template<class T, class TransferFunction>
void TransferObjectPointer(TransferFunction& transfer, T*& pointer, const char* name, UInt32 metaFlags)
{
    PPtr<T> reference(pointer);
    const int before = reference.GetInstanceID();
    transfer.Transfer(reference, name, metaFlags);
    if (reference.GetInstanceID() == before)
        return;
    bool threaded = (transfer.GetFlags() & kLoadedByPersistentManager) != 0;
    Object* object = ResolveInstanceIDForRead(reference.GetInstanceID(), threaded);
    pointer = object && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// Transfers a list of direct object pointers as PPtrs, resolving the
// entries whose reference the transfer changed.
template<class T, class Allocator, class TransferFunction>
void TransferObjectPointerList(TransferFunction& transfer, std::vector<T*, Allocator>& pointers, const char* name,
                               UInt32 metaFlags)
{
    std::vector<PPtr<T>> references(pointers.begin(), pointers.end());
    const std::vector<PPtr<T>> before = references;
    transfer.Transfer(references, name, metaFlags);
    bool threaded = (transfer.GetFlags() & kLoadedByPersistentManager) != 0;
    pointers.resize(references.size());
    for (size_t i = 0; i < references.size(); ++i)
    {
        if (i < before.size() && references[i] == before[i])
            continue;
        Object* object = ResolveInstanceIDForRead(references[i].GetInstanceID(), threaded);
        pointers[i] = object && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
    }
}

// The serialization layer's view of a live object.
class ObjectTransferTarget : public TransferTarget
{
public:
    explicit ObjectTransferTarget(Object& object) : m_Object(object) {}

    SInt32 GetClassID() const override { return m_Object.GetClassID(); }
    const char* GetClassName() const override { return ClassIDToName(m_Object.GetClassID()); }
    void BuildTypeTree(TypeTree& tree, UInt32 options) override { m_Object.BuildTypeTree(tree, options); }
    void TransferStreamWrite(StreamWriteTransfer& transfer) override { m_Object.TransferStreamWrite(transfer); }
    void TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) override { m_Object.TransferStreamWriteSwap(transfer); }
    void TransferStreamRead(StreamReadTransfer& transfer) override { m_Object.TransferStreamRead(transfer); }
    void TransferStreamReadSwap(StreamReadTransferSwap& transfer) override { m_Object.TransferStreamReadSwap(transfer); }
    void TransferSafeRead(SafeReadTransfer& transfer) override { m_Object.TransferSafeRead(transfer); }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { m_Object.TransferRemapPPtrs(transfer); }

    void ResetToDefaults() override { m_Object.ResetToDefaults(); }
    void SetIsPersistent(bool persistent) override { m_Object.SetPersistentFlag(persistent); }
    void SetAllHideFlags() override { m_Object.SetHideFlags(0x3F); }
    void AwakeAfterLoad(int mode) override { m_Object.AwakeAfterLoad(mode); }
    bool HasInstanceSpecificLayout() const override { return m_Object.HasInstanceSpecificLayout(); }
    void SetLayoutScript(SInt32 scriptInstanceID, bool threaded) override
    {
        if (scriptInstanceID != 0 && GetScriptingServices().setScriptComponentScript != nullptr)
            GetScriptingServices().setScriptComponentScript(m_Object, scriptInstanceID, nullptr, threaded);
    }

private:
    Object& m_Object;
};
