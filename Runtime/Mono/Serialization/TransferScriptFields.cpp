/*
 * Runs one transfer kind over a managed object by obtaining a command list for the class and key,
 * then executing it with the object as the starting context. The list comes from the class's
 * cached table when there is one, and otherwise from a local build that ends with the call.
 * GetSerializationKindPlugins maps a key to the routines that belong to that kind of transfer.
 */
#include "Runtime/Mono/Serialization/TransferScriptFields.h"

#include <atomic>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/PPtrRemapScriptFields.h"
#include "Runtime/Mono/Serialization/SafeReadScriptFields.h"
#include "Runtime/Mono/Serialization/StreamReadScriptFields.h"
#include "Runtime/Mono/Serialization/StreamWriteScriptFields.h"
#include "Runtime/Mono/Serialization/TypeTreeScriptFields.h"

namespace
{
// The table is filled in this order without a bounds check, so the number of keys here, now five,
// must stay within SerializationCommandTable::kCapacity.
constexpr SerializationTransferKey kCachedKeys[] = {kTransferKeyNativeOrderRead, kTransferKeyWrite, kTransferKeyTypeTree,
                                                     kTransferKeyRemap, kTransferKeySafeRead};
}

const SerializationKindPlugins* GetSerializationKindPlugins(SerializationTransferKey key)
{
    switch (key)
    {
        case kTransferKeyWrite: return &GetStreamWritePlugins();
        case kTransferKeyNativeOrderRead: return &GetStreamReadPlugins();
        case kTransferKeySwappedOrderRead: return &GetStreamReadSwapPlugins();
        case kTransferKeySafeRead: return &GetSafeReadPlugins();
        case kTransferKeyTypeTree: return &GetTypeTreePlugins();
        case kTransferKeyRemap: return &GetPPtrRemapPlugins();
        default: return nullptr;
    }
}

SerializationCommandTable* BuildSerializationCommandTable(ScriptingClassPtr klass, bool& depthErrorReported)
{
    auto* table = new SerializationCommandTable();
    for (SerializationTransferKey key : kCachedKeys)
    {
        SerializationCommandTable::Entry& entry = table->entries[table->count++];
        entry.key = key;
        // The flag travels from list to list: if the first build reports the depth error, the
        // other four start with it set and stay quiet.
        entry.list.depthErrorReported = depthErrorReported;
        BuildSerializationCommands(klass, key, 0, entry.list);
        depthErrorReported = entry.list.depthErrorReported;
    }
    return table;
}

void DestroySerializationCommandTable(SerializationCommandTable* table)
{
    delete table;
}

const SerializationCommandList* FindSerializationCommandList(const SerializationCommandTable* table, SerializationTransferKey key)
{
    // A null table skips the loop and gives null, as does a key with no entry.
    for (int i = 0; table != nullptr && i < table->count; ++i)
        if (table->entries[i].key == key)
            return &table->entries[i].list;
    return nullptr;
}

const SerializationCommandList* GetCachedSerializationCommands(MonoScriptCache* cache, SerializationTransferKey key)
{
    // Leaving before the load keeps a swapped read from building a whole table that holds no list
    // for it.
    if (cache == nullptr || key == kTransferKeySwappedOrderRead)
        return nullptr;
    // The acquire pairs with the release in the exchange below, so a thread that sees the pointer
    // also sees the finished lists.
    void* installed = cache->serializationCommands.load(std::memory_order_acquire);
    if (installed == nullptr)
    {
        bool depthErrorReported = false;
        SerializationCommandTable* built = BuildSerializationCommandTable(cache->scriptClass, depthErrorReported);
        // When another thread was first, the failed exchange writes that thread's table into
        // installed. Only the local table is destroyed then, and both paths go on with the one
        // that was published.
        if (cache->serializationCommands.compare_exchange_strong(installed, built, std::memory_order_acq_rel))
            installed = built;
        else
            DestroySerializationCommandTable(built);
    }
    return FindSerializationCommandList(static_cast<const SerializationCommandTable*>(installed), key);
}

void TransferScriptFields(SerializationTransferKey key, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache)
{
    SerializationExecutionContext start;
    start.isObject = true;
    start.instance = instance;
    start.owner = instance;
    start.klass = klass;
    if (const SerializationCommandList* cached = GetCachedSerializationCommands(cache, key))
    {
        ExecuteSerializationCommands(*cached, transfer, start);
        return;
    }
    // The list lives on the stack and must outlast the execution, which reads its commands.
    SerializationCommandList list;
    BuildSerializationCommands(klass, key, 0, list);
    ExecuteSerializationCommands(list, transfer, start);
}
