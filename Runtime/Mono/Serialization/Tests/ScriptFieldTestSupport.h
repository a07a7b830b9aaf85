/*
 * Lets a test create managed objects, turn them into bytes and a type tree, read bytes back and
 * reach into fields by name. Write, Read and BuildTree all pass the object through
 * TransferScriptFields with a different transfer, so the tree lists the fields in the order of the
 * bytes. SwapStoredUnits depends on that when it walks both together. Registration is done once
 * per process, while probes belong to the test that made them.
 */
#pragma once
// Shared by the script-field serialization tests: the fixture that fills the
// common classes and registers the native twins of the test's engine object
// classes, writes and reads of one managed object over memory, and direct
// access to managed fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/TransferScriptFields.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

// A native engine object whose managed twin is KyvexEngine.FieldProbe or KyvexEngine.OtherProbe.
class FieldProbeObject : public Object
{
public:
    // Each ID has to match its registration in SetUpTestSuite, and the two must differ for tests
    // of mismatched references.
    static constexpr int kFieldProbeClassID = 316;
    static constexpr int kOtherProbeClassID = 317;
    FieldProbeObject(MemLabelIdentifier label, int classID) : Object(label), m_ClassID(classID) {}
    int GetClassID() const override { return m_ClassID; }

private:
    // Kept per object, so one C++ class can act as two engine classes.
    int m_ClassID;
};

class ScriptFieldTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The test framework runs this set-up again for other suites built on the fixture and for
        // repeated runs. The flag keeps the classes from being registered twice, while the steps
        // after the block are repeated.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Object::RegisterClass();
            RegisterClassInfo(FieldProbeObject::kFieldProbeClassID, kClassID_Object, "FieldProbe", sizeof(FieldProbeObject), nullptr, false);
            RegisterClassInfo(FieldProbeObject::kOtherProbeClassID, kClassID_Object, "OtherProbe", sizeof(FieldProbeObject), nullptr, false);
            RegisterClassCallbacks(FieldProbeObject::kFieldProbeClassID, [] {}, nullptr, nullptr, nullptr);
        }
        InitializeClassRegistry();
        // An existing map is kept, because it may already hold objects.
        if (GetInstanceIDMap() == nullptr)
            InitializeInstanceIDMap();
        FillCommonScriptingClasses(GetCommonScriptingClasses());
        // Rebuilt last, when the native classes are registered and the common scripting classes
        // are filled in.
        GetScriptingClassIDTable().Rebuild();
    }

    void TearDown() override
    {
        // The fixture owns the probes, so a test must not delete one itself or use it after it has
        // ended.
        for (FieldProbeObject* probe : m_Probes)
            DeleteSingleObject(probe);
    }

    FieldProbeObject* MakeProbe(int classID = FieldProbeObject::kFieldProbeClassID)
    {
        FieldProbeObject* probe = NewObject<FieldProbeObject>(kMemBaseObject, classID);
        // Stored references are instance IDs, so a probe needs one before a reference to it can be
        // written or found again.
        Object::AssignNewInstanceID(probe);
        m_Probes.push_back(probe);
        return probe;
    }

    // A new object of a test class with its constructor run.
    static ScriptingObjectPtr New(const char* className)
    {
        ScriptingObjectPtr object = ScriptingObjectNew(TestClass(className));
        ScriptingObjectInvokeDefaultConstructor(object);
        return object;
    }

    // Returns the bare field data, without a tree or header. The result can be compared directly
    // with other data of the same class.
    static std::vector<UInt8> Write(ScriptingObjectPtr object, MonoScriptCache* cache = nullptr)
    {
        std::vector<UInt8> bytes;
        MemoryCacheWriter writer(bytes);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        TransferScriptFields(transfer, object, ScriptingObjectGetClass(object), cache);
        transfer.CompleteWriting();
        return bytes;
    }

    // Reads without a tree, in the order of the object's own class. The bytes must therefore come
    // from the same layout and be in native byte order.
    static void Read(const std::vector<UInt8>& bytes, ScriptingObjectPtr object, MonoScriptCache* cache = nullptr)
    {
        MemoryCacheReader reader(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        TransferScriptFields(transfer, object, ScriptingObjectGetClass(object), cache);
        transfer.GetReader().EndRead();
    }

    // The type tree of a script instance's fields under a root "Base".
    static void BuildTree(ScriptingObjectPtr object, TypeTree& tree)
    {
        // The begin and end calls make the fields children of the root, which is where
        // SwapStoredUnits starts.
        TypeTreeBuilder builder(tree, 0, nullptr, 0);
        builder.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptFields(builder, object, ScriptingObjectGetClass(object), nullptr);
        builder.EndTransfer();
    }

    // The data as a machine of the other byte order writes it: every unit
    // of 2, 4 or 8 bytes that the tree names is reversed (array counts too),
    // except packed colours ("rgba"), which keep their byte order.
    static std::vector<UInt8> SwapStoredUnits(const TypeTree& tree, std::vector<UInt8> bytes)
    {
        // The bytes were passed by value, so the caller's data stays as it was. The walk must end
        // exactly at the end of the data; any other position means that tree and bytes do not
        // describe the same object.
        size_t position = 0;
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            position = SwapNode(child, position, bytes);
        EXPECT_EQ(position, bytes.size());
        return bytes;
    }

    // Gives direct access to the field's memory inside the object, for reading and writing. T must
    // match the field's real type, since nothing here checks it. The reference holds only while
    // the object lives.
    template<class T>
    static T& Field(ScriptingObjectPtr object, const char* name)
    {
        ScriptingFieldPtr field = ScriptingClassGetFieldFromName(ScriptingObjectGetClass(object), name);
        EXPECT_NE(field, nullptr) << name;
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field));
    }

    static std::vector<UInt8> Bytes(std::initializer_list<int> values)
    {
        return std::vector<UInt8>(values.begin(), values.end());
    }

    // Words in native byte order, as little-endian bytes.
    static std::vector<UInt8> Words(std::initializer_list<uint32_t> words)
    {
        // On a little-endian machine the word 1 becomes 01 00 00 00.
        std::vector<UInt8> bytes(words.size() * 4);
        std::memcpy(bytes.data(), std::data(words), bytes.size());
        return bytes;
    }

private:
    static void Reverse(std::vector<UInt8>& bytes, size_t position, size_t size)
    {
        // A unit that would pass the end is left alone. SwapNode still moves on by its size, so
        // the position check in SwapStoredUnits fails.
        if (position + size <= bytes.size())
            std::reverse(bytes.begin() + position, bytes.begin() + position + size);
    }

    static size_t SwapNode(const TypeTreeIterator& node, size_t position, std::vector<UInt8>& bytes)
    {
        const TypeTreeNode& stored = node.GetNode();
        if (stored.m_IsArray)
        {
            // The count is copied out before its bytes are reversed; read afterwards, a count of 3
            // would be 0x03000000, or 50,331,648 elements.
            SInt32 count = 0;
            std::memcpy(&count, bytes.data() + position, 4);
            Reverse(bytes, position, 4);
            position += 4;
            // An array node has two children, the count and then the element. The one element node
            // describes all elements, so it is walked again for each while the position moves on.
            const TypeTreeIterator element = node.Children().Next();
            for (SInt32 i = 0; i < count; ++i)
                position = SwapNode(element, position, bytes);
        }
        else if (node.Children().IsNull())
        {
            // Single bytes have no order to reverse, but they still move the position on.
            if (std::strcmp(node.Name(), "rgba") != 0 && stored.m_ByteSize > 1)
                Reverse(bytes, position, stored.m_ByteSize);
            position += stored.m_ByteSize;
        }
        else
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                position = SwapNode(child, position, bytes);
        // Padding follows the node's own bytes, and positions count from the start of the data: 13
        // moves to 16, while 16 stays.
        if (stored.m_MetaFlag & kAlignBytesFlag)
            position = (position + 3) & ~size_t(3);
        return position;
    }

    std::vector<FieldProbeObject*> m_Probes;
};
