#pragma once
// PPtrRemapTransfer: visits every object reference of an object and lets a
// functor map or collect the instance IDs. With write-back, each reference is
// replaced by the returned ID. Fields that cannot hold references are skipped.
// Lives for one object's walk. Single-threaded.
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

#include <vector>

class GenerateIDFunctor
{
public:
    // The instance ID to store for a reference to instanceID (the same one
    // when the functor only collects). metaFlags: the flags in effect.
    virtual SInt32 GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

class PPtrRemapTransfer : public TransferBase
{
public:
    PPtrRemapTransfer(UInt32 options, bool writeBack) : TransferBase(options), m_Functor(nullptr), m_WriteBack(writeBack)
    {
        m_MetaFlags.reserve(4);
        m_MetaFlags.push_back(0);
    }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    bool IsRemapPPtrTransfer() const { return true; }
    // True when the functor's answers replace the references.
    bool IsWriteBack() const { return m_WriteBack; }

    void PushMetaFlag(UInt32 flags) { m_MetaFlags.push_back(m_MetaFlags.back() | flags); }
    void PopMetaFlag() { m_MetaFlags.pop_back(); }
    UInt32 GetCurrentMetaFlags() const { return m_MetaFlags.back(); }

    template<class T>
    void Transfer(T& data, const char* = nullptr, UInt32 metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, UInt32 metaFlags = 0) { Transfer(data, name, metaFlags); }

    template<class T>
    void TransferBasicData(T&) {}

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 = 0)
    {
        if constexpr (SerializeTraits<typename Container::value_type>::kMightContainPPtr)
            for (auto& element : data)
                SerializeTraits<typename Container::value_type>::Transfer(element, *this);
    }

    void TransferTypeless(SInt32*, const char* = nullptr, UInt32 = 0) {}
    void TransferTypelessData(SInt32, void*) {}
    void Align() {}

    void TransferPPtrData(SInt32& instanceID)
    {
        SInt32 newID = m_Functor ? m_Functor->GenerateInstanceID(instanceID, m_MetaFlags.back()) : instanceID;
        if (m_WriteBack)
            instanceID = newID;
    }

private:
    GenerateIDFunctor* m_Functor;
    std::vector<UInt32> m_MetaFlags; // one 0 at the bottom
    bool m_WriteBack;
};
