#pragma once
// Writing and reading objects and plain stored records through the stream
// transfers, for tests that build stored data by hand.

#include <vector>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

// The stream form of a record with a Transfer routine (or of an object).
template<class T>
std::vector<UInt8> WriteStream(T& data, UInt32 options = 0)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransfer transfer(options);
    transfer.SetupWrite(writer);
    if constexpr (std::is_base_of_v<Object, T>)
        ObjectTransferTarget(data).TransferStreamWrite(transfer);
    else
        data.Transfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

inline void ReadStream(const std::vector<UInt8>& bytes, Object& object, UInt32 options = 0)
{
    MemoryCacheReader reader(bytes);
    StreamReadTransfer transfer(options);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    ObjectTransferTarget(object).TransferStreamRead(transfer);
    transfer.GetReader().EndRead();
}
