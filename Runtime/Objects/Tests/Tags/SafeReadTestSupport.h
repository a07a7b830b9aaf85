#pragma once
// Reading stored data of another layout (an older class version, fields left
// out) into a manager, the way a serialized file whose type tree differs from
// the running code's is read: the stored record's own routine gives the
// stored type tree and bytes, the object is reset to its defaults, then the
// safe reader fills it guided by that tree.

#include <string>
#include <vector>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

// The stored type tree of a record written as an object of className.
template<class Stored>
TypeTree StoredTypeTree(Stored& stored, const char* className)
{
    TypeTree tree;
    BuildTypeTreeOf(stored, className, tree, 0);
    return tree;
}

// Reads bytes stored under tree into the object as it is, without resetting it.
inline void SafeReadObject(const TypeTree& tree, const std::vector<UInt8>& bytes, Object& object)
{
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    transfer.SetupReadFrom(tree.Root(), 0, bytes.size(), 0);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    ObjectTransferTarget(object).TransferSafeRead(transfer);
    transfer.GetReader().EndRead();
}

template<class Stored>
void SafeReadStored(Stored& stored, Object& object)
{
    const TypeTree tree = StoredTypeTree(stored, object.GetClassName());
    const std::vector<UInt8> bytes = WriteStream(stored);
    ObjectTransferTarget(object).ResetToDefaults();
    SafeReadObject(tree, bytes, object);
}

// "name type" of the root and each of its direct fields in a type tree, in
// the stored order.
inline std::vector<std::string> TopLevelFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        if (node.GetNode().m_Level <= 1)
            fields.push_back(std::string(node.Name()) + " " + node.Type());
    }
    return fields;
}

// A field of an object's running type tree, found by its path of names
// joined by '.' ("m_List.Array.data.name"); found is false when there is none.
struct RunningField
{
    bool found = false;
    std::string type;
    UInt32 metaFlags = 0;
    int version = 0;
};

inline RunningField FindRunningField(Object& object, const std::string& path)
{
    TypeTree tree;
    object.BuildTypeTree(tree, 0);
    TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), path.c_str());
    if (node.IsNull())
        return RunningField();
    return RunningField{true, node.Type(), node.GetNode().m_MetaFlag, node.GetNode().m_Version};
}
