#pragma once
// SerializeTraits<T>: how a field type describes itself to every transfer kind:
// its type name in type trees, whether it is a basic value, whether the stream
// is aligned after it, and the routine that transfers it. Class types provide
// `static const char* GetTypeString()` and `template<class TransferFunction>
// void Transfer(TransferFunction&)`; references (PPtr) specialise the trait and
// call `transfer.TransferPPtrData(instanceID)`.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/GUID.h"
#include "Runtime/Foundation/Strings/RefCountedString.h"
#include "Runtime/Serialize/SerializeTypes.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

template<class T, class Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

#define KYVEX_BASIC_SERIALIZE_TRAITS(Type, Name)                                                   \
    template<>                                                                                      \
    struct SerializeTraits<Type>                                                                    \
    {                                                                                               \
        static const char* GetTypeString() { return Name; }                                         \
        static constexpr bool kIsBasicType = true;                                                  \
        static constexpr bool kAlignAfterTransfer = false;                                          \
        static constexpr bool kMightContainPPtr = false;                                            \
        template<class TransferFunction>                                                            \
        static void Transfer(Type& data, TransferFunction& transfer) { transfer.TransferBasicData(data); } \
    };

KYVEX_BASIC_SERIALIZE_TRAITS(bool, "bool")
KYVEX_BASIC_SERIALIZE_TRAITS(char, "char")
KYVEX_BASIC_SERIALIZE_TRAITS(SInt8, "SInt8")
KYVEX_BASIC_SERIALIZE_TRAITS(UInt8, "UInt8")
KYVEX_BASIC_SERIALIZE_TRAITS(SInt16, "SInt16")
KYVEX_BASIC_SERIALIZE_TRAITS(UInt16, "UInt16")
KYVEX_BASIC_SERIALIZE_TRAITS(SInt32, "int")
KYVEX_BASIC_SERIALIZE_TRAITS(UInt32, "unsigned int")
KYVEX_BASIC_SERIALIZE_TRAITS(float, "float")
KYVEX_BASIC_SERIALIZE_TRAITS(SInt64, "SInt64")
KYVEX_BASIC_SERIALIZE_TRAITS(UInt64, "UInt64")
KYVEX_BASIC_SERIALIZE_TRAITS(double, "double")
#undef KYVEX_BASIC_SERIALIZE_TRAITS

// Any dynamic container, the engine's own arrays and the standard vector
// alike: "vector" holding an "Array".
template<class Container>
struct VectorSerializeTraits
{
    typedef typename Container::value_type Element;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<Element>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data, kNoTransferFlags); }
};

template<class T>
struct SerializeTraits<std::vector<T>> : VectorSerializeTraits<std::vector<T>>
{
};

template<class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>> : VectorSerializeTraits<dynamic_array<T, Align>>
{
};

// One entry of a stored map: "pair" of "first" (the key) and "second".
template<class Key, class Value>
struct MapEntryRecord
{
    Key first{};
    Value second{};
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// A plain pair (a map key made of two values, a stored list of pairs):
// "pair" of "first" and "second", like a map entry.
template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// The stored form of the sorted maps: "map" holding an "Array" of "pair"
// entries in ascending key order. Entries are read in stored order and the
// container sorts them, so data stored out of order still answers lookups.
template<class Container, class Key, class Value>
struct SortedMapSerializeTraits
{
    typedef MapEntryRecord<Key, Value> Entry;
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<Key>::kMightContainPPtr || SerializeTraits<Value>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        std::vector<Entry> entries;
        if (!transfer.IsReading())
        {
            entries.reserve(data.size());
            for (const auto& [key, value] : data)
                entries.push_back(Entry{key, value});
        }
        transfer.TransferSTLStyleArray(entries, kNoTransferFlags);
        if (!transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
            return;
        data.clear();
        for (Entry& entry : entries)
            data.emplace_hint(data.end(), std::move(entry.first), std::move(entry.second));
    }
};

// A sorted map: of entries with equal keys the first stored one is kept.
template<class Key, class Value>
struct SerializeTraits<std::map<Key, Value>> : SortedMapSerializeTraits<std::map<Key, Value>, Key, Value>
{
};

// A sorted multimap: entries with equal keys are all kept, in stored order
// (written in container order, so equal keys keep their insertion order
// through a round trip).
template<class Key, class Value>
struct SerializeTraits<std::multimap<Key, Value>> : SortedMapSerializeTraits<std::multimap<Key, Value>, Key, Value>
{
};

// A sorted set: "set" holding an "Array" of its elements in ascending order.
template<class T>
struct SerializeTraits<std::set<T>>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(std::set<T>& data, TransferFunction& transfer)
    {
        std::vector<T> elements(data.begin(), data.end());
        transfer.TransferSTLStyleArray(elements, kNoTransferFlags);
        if (!transfer.IsReading())
            return;
        data = std::set<T>(elements.begin(), elements.end());
    }
};

// A string: "string" holding an "Array" of "char" (meta flag 1); the stream is
// aligned after the string field, so the string node carries 0x4000.
template<>
struct SerializeTraits<std::string>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = true;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data, kHideInEditorMask); }
};

// The least number of stream bytes one element can take; bounds stored counts
// against the bytes present before a container is resized.
template<class T>
constexpr size_t MinimumStoredElementSize()
{
    return SerializeTraits<T>::kIsBasicType ? sizeof(T) : 1;
}

// A shared constant name stored as a string; a read makes it a shared
// constant string of its own.
template<>
struct SerializeTraits<RefCountedString>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = true;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(RefCountedString& data, TransferFunction& transfer)
    {
        std::string text = data.c_str() ? data.c_str() : "";
        transfer.TransferSTLStyleArray(text, kHideInEditorMask);
        if (transfer.IsReading())
            data.Set(text.c_str(), kMemString);
    }
};

// A GUID: "GUID" holding its four words "data[0]" to "data[3]".
template<>
struct SerializeTraits<GUID>
{
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(GUID& data, TransferFunction& transfer)
    {
        static const char* const kNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.data[i], kNames[i]);
    }
};
