/*
 * Collects types, objects, scripts and externals in memory, then turns them into one file image.
 * AddObject takes a type record from TypeIDForLayout and the bytes from WriteObjectBytes at once,
 * so the mapping has to be set before objects are added. Write lays out the objects, hands their
 * starts to WriteMetadata and fills in the header last, when all sizes are known. The header's
 * four numbers are big-endian whatever order the rest has.
 */
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Appends values in the file's byte order.
class ByteSink
{
public:
    ByteSink(std::vector<UInt8>& out, bool swap) : m_Out(out), m_Swap(swap) {}
    // T alone decides how many bytes are written, which is why callers cast sizes and counts to a
    // fixed-width type first.
    template<class T>
    void Put(T value)
    {
        value = SwapIf(m_Swap, value);
        const UInt8* bytes = reinterpret_cast<const UInt8*>(&value);
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    // The + 1 takes in the terminating zero, so "abc" adds four bytes.
    void PutString(const std::string& text) { m_Out.insert(m_Out.end(), text.c_str(), text.c_str() + text.size() + 1); }
    void PutGUID(const SerializedFileGUID& guid)
    {
        for (UInt32 word : guid.data)
            Put(word);
    }
    // Pads with zeros to a multiple of four counted from base: with base 0, 13 bytes grow to 16.
    void AlignFrom(size_t base) { m_Out.resize(base + ((m_Out.size() - base + 3) & ~size_t(3)), 0); }
    // Before version 14 an identifier takes 32 bits, so it has to fit an SInt32 there.
    void PutIdentifier(int version, SInt64 id, size_t base)
    {
        if (version >= 14)
        {
            AlignFrom(base);
            Put(id);
        }
        else
            Put(static_cast<SInt32>(id));
    }

private:
    // A reference, since WriteMetadata lets type trees append to the same vector between Puts.
    std::vector<UInt8>& m_Out;
    bool m_Swap;
};

// Overwrites four bytes that must exist already. Shifting makes the result independent of the
// host's order: 0x0000010F becomes 00 00 01 0F.
void PutBigEndian(std::vector<UInt8>& out, size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<UInt8>(value >> (24 - 8 * i));
}
}

std::vector<UInt8> WriteObjectBytes(TransferTarget& object, UInt32 options, bool swap, PPtrFileMapping* mapping)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    if (swap)
    {
        StreamWriteTransferSwap transfer(options);
        transfer.SetPPtrFileMapping(mapping);
        transfer.SetupWrite(writer);
        object.TransferStreamWriteSwap(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(options);
        transfer.SetPPtrFileMapping(mapping);
        transfer.SetupWrite(writer);
        object.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return bytes;
}

SerializedFileWriter::SerializedFileWriter(const SerializedFileWriteOptions& options)
    : m_Options(options), m_Mapping(nullptr), m_ExtraLayouts(0) {}

void SerializedFileWriter::AddType(SInt32 typeID, const TypeTree* tree, const SerializedFileGUID& typeHash,
                                   const SerializedFileGUID& scriptHash)
{
    // A record starts as its own layout (layoutOf equals typeID). TypeIDForLayout changes that for
    // further layouts.
    Type type{typeID, typeID, tree ? std::make_unique<TypeTree>(*tree) : nullptr, typeHash, scriptHash};
    m_Types.push_back(std::move(type));
}

bool SerializedFileWriter::HasType(SInt32 typeID) const
{
    return std::any_of(m_Types.begin(), m_Types.end(), [&](const Type& type) { return type.typeID == typeID; });
}

void SerializedFileWriter::AddObjectBytes(SInt64 localIdentifier, UInt16 classID, SInt32 typeID, std::vector<UInt8> bytes,
                                          SInt16 scriptTypeIndex, UInt8 stripped)
{
    Object object{localIdentifier, classID, typeID, std::move(bytes), scriptTypeIndex, stripped};
    // Keeps m_Objects sorted by identifier whatever the order of adding: 3 goes between 1 and 5.
    // An identifier that is there already is not replaced; the new object lands before the old
    // one.
    auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
                               [](const Object& o, SInt64 id) { return o.localIdentifier < id; });
    m_Objects.insert(at, std::move(object));
}

SInt32 SerializedFileWriter::TypeIDForLayout(SInt32 ownTypeID, const TypeTree& tree)
{
    // Without stored trees the reader takes every object in its class's
    // current layout: one record a class.
    if (!m_Options.typeTrees)
    {
        if (!HasType(ownTypeID))
            AddType(ownTypeID, &tree);
        return ownTypeID;
    }
    // Looks through the own record and the further layouts alike. A record added without a tree
    // never matches, so an object of that type gets a further record.
    for (const Type& type : m_Types)
        if ((type.typeID == ownTypeID || type.layoutOf == ownTypeID) && type.tree &&
            TypeTreesEqual(type.tree->Root(), tree.Root()))
            return type.typeID;
    // The first layout keeps ownTypeID. Further ones get -0x10000, -0x10001 and so on from one
    // counter shared by all classes and scripts; the lowest script type is -32768, well above
    // them.
    SInt32 typeID = ownTypeID;
    if (HasType(ownTypeID))
    {
        // Another layout of a class or script that has one already: a record
        // of its own, numbered below every script type's (-1 - index, index
        // an SInt16), so that it meets neither a class nor a script.
        typeID = kFirstExtraLayoutTypeID - m_ExtraLayouts++;
    }
    AddType(typeID, &tree);
    // AddType has set layoutOf to the new ID. Without this line a further layout would not be
    // found again, and each object using it would add one more record.
    m_Types.back().layoutOf = ownTypeID;
    return typeID;
}

void SerializedFileWriter::AddObject(SInt64 localIdentifier, UInt16 classID, TransferTarget& object,
                                     SInt16 scriptTypeIndex)
{
    TypeTree tree;
    object.BuildTypeTree(tree, 0);
    const SInt32 typeID = TypeIDForLayout(scriptTypeIndex >= 0 ? -1 - scriptTypeIndex : classID, tree);
    // The bytes are made now, so later changes to the object or the mapping don't reach them.
    AddObjectBytes(localIdentifier, classID, typeID,
                   WriteObjectBytes(object, kReadWriteFromSerializedFile, m_Options.bigEndian, m_Mapping), scriptTypeIndex);
}

// starts runs parallel to m_Objects, and its values are written as they are; Write decides what
// they count from.
std::vector<UInt8> SerializedFileWriter::WriteMetadata(const std::vector<UInt32>& starts) const
{
    const int version = m_Options.version;
    // Big-endian output means swapping because the host is taken to be little-endian.
    const bool swap = m_Options.bigEndian;
    std::vector<UInt8> out;
    ByteSink sink(out, swap);
    if (version >= 7)
        sink.PutString(m_Options.engineVersion);
    if (version >= 8)
        sink.Put(m_Options.buildTarget);

    // Version 11 falls between the two ranges and uses the nested form.
    const bool blob = version == 10 || version >= 12;
    // From version 13 a flag tells whether trees follow, and the records are listed either way.
    // Earlier versions without trees get a count of 0 and no records.
    if (version >= 13)
    {
        sink.Put(UInt8(m_Options.typeTrees ? 1 : 0));
        sink.Put(static_cast<SInt32>(m_Types.size()));
    }
    else
        sink.Put(static_cast<SInt32>(m_Options.typeTrees ? m_Types.size() : 0));
    if (version >= 13 || m_Options.typeTrees)
        for (const Type& type : m_Types)
        {
            sink.Put(type.typeID);
            if (version >= 13)
            {
                // Holds for every negative ID, so further layouts of plain classes carry the
                // script hash too.
                if (type.typeID < 0)
                    sink.PutGUID(type.scriptHash);
                sink.PutGUID(type.typeHash);
            }
            if (m_Options.typeTrees)
            {
                // Stands in for a missing tree, so that every record is followed by tree data when
                // trees are on.
                TypeTree empty;
                const TypeTree& tree = type.tree ? *type.tree : empty;
                if (blob)
                    tree.WriteBlob(out, swap);
                else
                    tree.WriteNested(out, swap, version);
            }
        }
    if (version >= 7 && version <= 13)
        sink.Put(SInt32(0));

    sink.Put(static_cast<SInt32>(m_Objects.size()));
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const Object& object = m_Objects[i];
        // From version 14 this pads before the identifier. A version 15 entry takes 25 bytes, so
        // the next one starts after three zeros, at 28.
        sink.PutIdentifier(version, object.localIdentifier, 0);
        sink.Put(starts[i]);
        sink.Put(static_cast<UInt32>(object.bytes.size()));
        sink.Put(object.typeID);
        sink.Put(object.classID);
        // Older versions keep the two bytes but always hold 0 in them.
        sink.Put(version >= 11 ? object.scriptTypeIndex : SInt16(0));
        if (version >= 15)
            sink.Put(object.stripped);
    }
    if (version >= 11)
    {
        sink.Put(static_cast<SInt32>(m_ScriptTypes.size()));
        for (const SerializedScriptType& script : m_ScriptTypes)
        {
            sink.Put(script.fileIndex);
            sink.PutIdentifier(version, script.localIdentifier, 0);
        }
    }
    sink.Put(static_cast<SInt32>(m_Externals.size()));
    for (const FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            sink.PutString("");
        if (version >= 5)
        {
            sink.PutGUID(external.guid);
            sink.Put(external.type);
        }
        sink.PutString(external.pathName);
    }
    if (version >= 5)
        sink.PutString("");
    return out;
}

std::vector<UInt8> SerializedFileWriter::Write() const
{
    const int version = m_Options.version;
    // At least 1, since alignUp divides by it. Any positive value works, not just powers of two:
    // with 8, 13 becomes 16.
    const UInt32 alignment = std::max<UInt32>(m_Options.objectAlignment, 1);
    auto alignUp = [alignment](size_t n) { return (n + alignment - 1) / alignment * alignment; };

    // Object starts relative to where object data begins.
    std::vector<UInt32> starts;
    size_t dataSize = 0;
    for (const Object& object : m_Objects)
    {
        // Sizes 5 and 12 with alignment 8 give starts 0 and 8 and a data size of 20; nothing is
        // padded after the last object.
        dataSize = alignUp(dataSize);
        starts.push_back(static_cast<UInt32>(dataSize));
        dataSize += object.bytes.size();
    }

    std::vector<UInt8> out(kSerializedFileHeaderSize, 0);
    size_t dataOffset;
    UInt32 metadataSize;
    if (version >= 9)
    {
        std::vector<UInt8> metadata = WriteMetadata(starts);
        out.insert(out.end(), metadata.begin(), metadata.end());
        dataOffset = alignUp(out.size());
        metadataSize = static_cast<UInt32>(metadata.size());
        // The byte-order flag follows the header's four 4-byte numbers.
        out[16] = m_Options.bigEndian ? 1 : 0;
    }
    else
    {
        // Old layout: object data right after the header (starts count from the
        // file's beginning), the byte-order flag and metadata at the end.
        dataOffset = alignUp(out.size());
        for (UInt32& start : starts)
            start += static_cast<UInt32>(dataOffset);
    }
    out.resize(dataOffset, 0);
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        // Fills the gap before each object with zeros. Old-layout starts include dataOffset
        // already, so it is taken off before being added again.
        out.resize(dataOffset + (version >= 9 ? starts[i] : starts[i] - dataOffset), 0);
        out.insert(out.end(), m_Objects[i].bytes.begin(), m_Objects[i].bytes.end());
    }
    if (version < 9)
    {
        // Has to come after the starts were shifted, as the object table stores them.
        std::vector<UInt8> metadata = WriteMetadata(starts);
        out.push_back(m_Options.bigEndian ? 1 : 0);
        out.insert(out.end(), metadata.begin(), metadata.end());
        // The + 1 counts the byte-order flag, which stands before the metadata here.
        metadataSize = static_cast<UInt32>(metadata.size() + 1);
        // The starts already count from the file's beginning, so the header must not add an offset
        // to them.
        dataOffset = 0;
    }
    PutBigEndian(out, 0, metadataSize);
    // The whole file's size, final only now that nothing more is appended.
    PutBigEndian(out, 4, static_cast<UInt32>(out.size()));
    PutBigEndian(out, 8, static_cast<UInt32>(version));
    PutBigEndian(out, 12, static_cast<UInt32>(dataOffset));
    return out;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    std::vector<UInt8> bytes = Write();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write. Buffered bytes may fail only
    // on closing, so its result counts too.
    return std::fclose(file) == 0 && written;
}
