#pragma once
// The entry of script-field serialization: TransferScriptFields performs one
// transfer kind over the serialized fields of a managed object, in command
// order (topmost serialized base class first). A script component's
// transfer virtuals call it after their own native fields, with the managed
// instance, its class and the class's script cache:
//
//   TransferScriptFields(transfer, instance, klass, cache);
//
// for StreamWriteTransfer, StreamReadTransfer, StreamReadTransferSwap,
// SafeReadTransfer, TypeTreeBuilder and PPtrRemapTransfer (each has its fixed
// key). The lists of keys 1, 3, 6, 263 and 5 are built together on first use
// and cached in the script cache's table slot; key 2, and any call without a
// script cache, builds a list for the one transfer.
//
// Threading: any thread attached to the runtime (main or loading thread).
// The cache's table is published once with a compare-and-swap: threads that
// race on a class's first transfer may each build a table, one is installed
// and the others are destroyed. An installed table is read-only and lives
// until its script cache is destroyed (DestroySerializationCommandTable).
#include "Runtime/Mono/Serialization/SerializationCommands.h"

struct MonoScriptCache;
class SafeReadTransfer;
class TypeTreeBuilder;
class PPtrRemapTransfer;
template<bool kSwap> class StreamReadTransferT;
template<bool kSwap> class StreamWriteTransferT;

// The lists of one class for the cacheable keys.
struct SerializationCommandTable
{
    static constexpr int kCapacity = 7;
    struct Entry
    {
        SerializationTransferKey key;
        SerializationCommandList list;
    };
    int count = 0;
    Entry entries[kCapacity];
};

// Builds the lists for keys 1, 3, 6, 263 and 5 in that order; the depth
// message is logged at most once for the whole table. `depthErrorReported`
// is set when it was.
SerializationCommandTable* BuildSerializationCommandTable(ScriptingClassPtr klass, bool& depthErrorReported);
void DestroySerializationCommandTable(SerializationCommandTable* table);
const SerializationCommandList* FindSerializationCommandList(const SerializationCommandTable* table, SerializationTransferKey key);
// The cached list of the key (the table is built and installed on first
// use); null without a script cache or for an uncached key.
const SerializationCommandList* GetCachedSerializationCommands(MonoScriptCache* cache, SerializationTransferKey key);

// One transfer kind over the fields of `instance` (a managed object of `klass`).
void TransferScriptFields(SerializationTransferKey key, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache);

template<class TransferFunction> struct ScriptFieldTransferKey;
template<> struct ScriptFieldTransferKey<StreamReadTransferT<false>> { static constexpr auto kKey = kTransferKeyNativeOrderRead; };
template<> struct ScriptFieldTransferKey<StreamReadTransferT<true>> { static constexpr auto kKey = kTransferKeySwappedOrderRead; };
template<> struct ScriptFieldTransferKey<StreamWriteTransferT<false>> { static constexpr auto kKey = kTransferKeyWrite; };
template<> struct ScriptFieldTransferKey<SafeReadTransfer> { static constexpr auto kKey = kTransferKeySafeRead; };
template<> struct ScriptFieldTransferKey<TypeTreeBuilder> { static constexpr auto kKey = kTransferKeyTypeTree; };
template<> struct ScriptFieldTransferKey<PPtrRemapTransfer> { static constexpr auto kKey = kTransferKeyRemap; };

template<class TransferFunction>
void TransferScriptFields(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    TransferScriptFields(ScriptFieldTransferKey<TransferFunction>::kKey, &transfer, instance, klass, cache);
}
