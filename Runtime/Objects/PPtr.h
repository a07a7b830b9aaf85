#pragma once
// PPtr<T>: a persistent reference to an object of class T (or a subclass),
// held as the object's instance ID. Dereferencing resolves the ID through
// the instance-ID map, loading a stored object on demand; an ID whose object
// is gone, or is not a T, gives null. The serialization layer transfers a
// PPtr through its trait below, as an instance ID (file/path pairs in files).
// Threading: dereference on the main thread (see InstanceIDToObject).

#include <string>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

template<class T>
class PPtr
{
public:
    PPtr() = default;
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}
    static PPtr FromInstanceID(int instanceID)
    {
        PPtr reference;
        reference.m_InstanceID = instanceID;
        return reference;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Resolve() const { return InstanceIDToObjectOfClass<T>(m_InstanceID); }
    operator T*() const { return Resolve(); }
    T* operator->() const { return Resolve(); }
    T& operator*() const { return *Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    // Ordered by signed instance ID (the order of maps keyed by references).
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    // "PPtr<" + the registered name of T's class + ">".
    static const char* GetTypeString()
    {
        static const std::string name = std::string("PPtr<") + ClassIDToName(T::kClassID) + ">";
        return name.c_str();
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtrData(m_InstanceID);
    }

private:
    SInt32 m_InstanceID = 0;
};

template<class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};
