#include "Runtime/Serialize/SerializedFile/ObjectBytes.h"

#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializeLog.h"

bool WriteObjectToBytes(TransferTarget& object, std::vector<UInt8>& bytes, UInt32 options)
{
    bytes.clear();
    MemoryCacheWriter writer(bytes);
    StreamWriteTransfer transfer(options);
    transfer.SetupWrite(writer);
    object.TransferStreamWrite(transfer);
    size_t position = transfer.GetWriter().GetPosition();
    if (!transfer.CompleteWriting() || position != bytes.size())
    {
        SerializeLogError("Error while writing serialized data.");
        return false;
    }
    return true;
}

bool ReadObjectFromBytes(TransferTarget& object, const std::vector<UInt8>& bytes, UInt32 options)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransfer transfer(options);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    object.TransferStreamRead(transfer);
    size_t position = transfer.GetReader().EndRead();
    if (position > bytes.size() || transfer.GetReader().IsOutOfBounds())
    {
        SerializeLogError("Error while reading serialized data.");
        return false;
    }
    return true;
}

bool CopyObjectData(TransferTarget& source, TransferTarget& destination)
{
    bool sameLayout = source.GetClassID() == destination.GetClassID();
    if (sameLayout && source.HasInstanceSpecificLayout())
    {
        TypeTree sourceTree, destinationTree;
        source.BuildTypeTree(sourceTree, kPerformCopy);
        destination.BuildTypeTree(destinationTree, kPerformCopy);
        sameLayout = TypeTreesEqual(sourceTree.Root(), destinationTree.Root());
    }
    if (!sameLayout)
    {
        SerializeLogError("Source and Destination Types do not match");
        return false;
    }
    std::vector<UInt8> buffer;
    bool copied = WriteObjectToBytes(source, buffer, kPerformCopy) && ReadObjectFromBytes(destination, buffer, kPerformCopy);
    destination.AwakeAfterLoad(4);
    return copied;
}
