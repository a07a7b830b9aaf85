#pragma once
// SerializedFileWriter: writes whole serialized files in any format version
// the engine reads (2 to 15), either byte order, with or without type trees.
// Objects are added as ready bytes with their type tree, or as values whose
// trees and bytes come from the engine's own transfer routines. Used for test
// fixtures and to build data folders; the engine itself never writes files.
// Single-threaded; owns copies of everything added.
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"

#include <memory>
#include <string>
#include <vector>

struct SerializedFileWriteOptions
{
    int version = 15;                                  // 2..15
    bool bigEndian = false;                            // metadata and object data
    bool typeTrees = true;
    std::string engineVersion = kSerializedFileEngineVersion;
    SInt32 buildTarget = kSerializedFileBuildTarget;
    UInt32 objectAlignment = 8;                        // each object's start
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(const SerializedFileWriteOptions& options = SerializedFileWriteOptions());

    const SerializedFileWriteOptions& Options() const { return m_Options; }

    // A type record; the tree is copied (null: the record has none).
    void AddType(SInt32 typeID, const TypeTree* tree, const SerializedFileGUID& typeHash = {},
                 const SerializedFileGUID& scriptHash = {});
    bool HasType(SInt32 typeID) const;
    void AddObjectBytes(SInt64 localIdentifier, UInt16 classID, SInt32 typeID, std::vector<UInt8> bytes,
                        SInt16 scriptTypeIndex = -1, UInt8 stripped = 0);
    void AddScriptType(SInt32 fileIndex, SInt64 localIdentifier) { m_ScriptTypes.push_back({fileIndex, localIdentifier}); }
    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
    // References are written through this mapping (null: instance ID i becomes {0, i}).
    void SetPPtrFileMapping(PPtrFileMapping* mapping) { m_Mapping = mapping; }

    // Adds object under classID with the tree and bytes its transfer routine
    // gives, under the type record of that tree: a class's first layout has
    // type ID classID, a script component's (scriptTypeIndex >= 0) -1 -
    // scriptTypeIndex, since each script has its own fields; an object whose
    // tree differs from every record of its class or script gets a record of
    // its own (the reader then reads it field by field through that tree),
    // so objects never borrow another layout's record.
    void AddObject(SInt64 localIdentifier, UInt16 classID, TransferTarget& object, SInt16 scriptTypeIndex = -1);
    template<class T>
    void AddValue(SInt64 localIdentifier, UInt16 classID, const char* className, T& value)
    {
        TransferTargetFor<T> target(value, classID, className);
        AddObject(localIdentifier, classID, target);
    }

    std::vector<UInt8> Write() const;
    bool WriteToFile(const std::string& path) const;

private:
    // Type IDs of a class's or script's further layouts count down from here.
    static constexpr SInt32 kFirstExtraLayoutTypeID = -0x10000;

    struct Type
    {
        SInt32 typeID;
        SInt32 layoutOf;  // the class's or script's own type ID

        std::unique_ptr<TypeTree> tree;
        SerializedFileGUID typeHash, scriptHash;
    };
    struct Object
    {
        SInt64 localIdentifier;
        UInt16 classID;
        SInt32 typeID;
        std::vector<UInt8> bytes;
        SInt16 scriptTypeIndex;
        UInt8 stripped;
    };
    std::vector<UInt8> WriteMetadata(const std::vector<UInt32>& starts) const;
    // The record of tree among those of ownTypeID's layouts, added when new.
    SInt32 TypeIDForLayout(SInt32 ownTypeID, const TypeTree& tree);

    SerializedFileWriteOptions m_Options;
    PPtrFileMapping* m_Mapping;
    std::vector<Type> m_Types;
    std::vector<Object> m_Objects;
    std::vector<SerializedScriptType> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    SInt32 m_ExtraLayouts;
};

// The stream bytes of an object, in native or swapped order.
std::vector<UInt8> WriteObjectBytes(TransferTarget& object, UInt32 options, bool swap, PPtrFileMapping* mapping);
