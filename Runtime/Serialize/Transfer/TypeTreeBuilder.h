#pragma once
// TypeTreeBuilder: the transfer kind that records a class's serialized layout
// as a TypeTree: one node per field in transfer order, byte sizes, versions,
// alignment flags and, for fields inside the object, their byte offsets.
// Lives for one build; does not own the tree. Single-threaded.
#include "Runtime/Serialize/Transfer/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class TypeTreeBuilder : public TransferBase
{
public:
    TypeTreeBuilder(TypeTree& tree, UInt32 options, const void* objectBase, size_t objectSize);

    // The script instance of a script component: offsets inside it get bit 31.
    void SetScriptInstance(const void* instanceBase, size_t instanceSize);

    void BeginTransfer(const char* name, const char* typeName, const void* data, UInt32 metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, const SInt32* sizeRef, UInt32 metaFlags);
    void EndArrayTransfer();
    void SetVersion(int version);
    void Align();

    template<class T>
    void Transfer(T& data, const char* name, UInt32 metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, UInt32 metaFlags = 0)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
        if (SerializeTraits<T>::kAlignAfterTransfer)
            Align();
    }

    template<class T>
    void TransferBasicData(T&) { CurrentNode().m_ByteSize = sizeof(T); }

    // Containers are described by one element; the real contents are not visited.
    template<class Container>
    void TransferSTLStyleArray(Container&, UInt32 metaFlags = 0)
    {
        SInt32 size = 0;
        BeginArrayTransfer("Array", "Array", &size, metaFlags);
        auto element = typename Container::value_type();
        Transfer(element, "data");
        EndArrayTransfer();
    }

    void TransferTypeless(SInt32* byteCount, const char* name, UInt32 metaFlags = 0);
    void TransferTypelessData(SInt32, void*) { m_TypelessPending = false; }
    void TransferPPtrData(SInt32& instanceID);

private:
    TypeTreeNode& CurrentNode() { return m_Tree.GetNode(m_Current); }

    TypeTree& m_Tree;
    int m_Current; // -1 before the first field
    const char* m_ObjectBase;
    size_t m_ObjectSize;
    const char* m_InstanceBase;
    size_t m_InstanceSize;
    SInt32 m_IndexCounter;
    size_t m_BytePosition;
    bool m_TypelessPending;
};

// The type tree of a plain value with its enclosing "Base" node typed className.
template<class T>
void BuildTypeTreeOf(T& object, const char* className, TypeTree& tree, UInt32 options)
{
    tree.Clear();
    TypeTreeBuilder builder(tree, options, &object, sizeof(T));
    builder.BeginTransfer("Base", className, &object, 0);
    SerializeTraits<T>::Transfer(object, builder);
    builder.EndTransfer();
}
