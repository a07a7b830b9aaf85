#pragma once
// TransferTarget: what serialized-file reading and object copies need of an
// object: its class, its transfer routine instantiated for each transfer kind,
// and the few lifecycle calls around a read. The object model implements it
// over Object; TransferTargetFor adapts any plain type with a Transfer routine
// (tests, the data-folder builder).
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

class TransferTarget
{
public:
    virtual ~TransferTarget() {}
    virtual SInt32 GetClassID() const = 0;
    virtual const char* GetClassName() const = 0;
    virtual void BuildTypeTree(TypeTree& tree, UInt32 options) = 0;
    virtual void TransferStreamWrite(StreamWriteTransfer& transfer) = 0;
    virtual void TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) = 0;
    virtual void TransferStreamRead(StreamReadTransfer& transfer) = 0;
    virtual void TransferStreamReadSwap(StreamReadTransferSwap& transfer) = 0;
    virtual void TransferSafeRead(SafeReadTransfer& transfer) = 0;
    virtual void TransferRemapPPtrs(PPtrRemapTransfer& transfer) = 0;

    virtual void ResetToDefaults() {}
    virtual void SetIsPersistent(bool) {}
    virtual void SetAllHideFlags() {}
    virtual void AwakeAfterLoad(int) {}
    virtual bool HasInstanceSpecificLayout() const { return false; }
    // An object whose layout depends on a script (HasInstanceSpecificLayout)
    // is told the script (an instance ID) its stored type names before its
    // current layout is built for comparison with the stored one. `threaded`
    // is set when the persistent manager reads the file on its loading
    // thread: the script is then resolved through the thread-safe path.
    virtual void SetLayoutScript(SInt32 /*scriptInstanceID*/, bool /*threaded*/) {}
};

// The safe reader's entry point: the object is one enclosing field "Base" of
// its class's type, asked for with type mismatch allowed.
template<class T>
void TransferRootSafeRead(SafeReadTransfer& transfer, T& object, const char* className)
{
    if (transfer.BeginTransfer("Base", className, nullptr, true) == kFieldNotFound)
        return;
    SerializeTraits<T>::Transfer(object, transfer);
    transfer.EndTransfer();
}

template<class T>
class TransferTargetFor : public TransferTarget
{
public:
    TransferTargetFor(T& object, SInt32 classID, const char* className)
        : m_Object(object), m_ClassID(classID), m_ClassName(className) {}

    SInt32 GetClassID() const override { return m_ClassID; }
    const char* GetClassName() const override { return m_ClassName; }
    void BuildTypeTree(TypeTree& tree, UInt32 options) override { BuildTypeTreeOf(m_Object, m_ClassName, tree, options); }
    void TransferStreamWrite(StreamWriteTransfer& transfer) override { SerializeTraits<T>::Transfer(m_Object, transfer); }
    void TransferStreamWriteSwap(StreamWriteTransferSwap& transfer) override { SerializeTraits<T>::Transfer(m_Object, transfer); }
    void TransferStreamRead(StreamReadTransfer& transfer) override { SerializeTraits<T>::Transfer(m_Object, transfer); }
    void TransferStreamReadSwap(StreamReadTransferSwap& transfer) override { SerializeTraits<T>::Transfer(m_Object, transfer); }
    void TransferSafeRead(SafeReadTransfer& transfer) override { TransferRootSafeRead(transfer, m_Object, m_ClassName); }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override { SerializeTraits<T>::Transfer(m_Object, transfer); }
    void ResetToDefaults() override { m_Object = T(); }

    T& Object() { return m_Object; }

private:
    T& m_Object;
    SInt32 m_ClassID;
    const char* m_ClassName;
};
