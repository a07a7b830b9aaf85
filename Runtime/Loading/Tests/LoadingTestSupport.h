#pragma once
// Shared by the loading tests: small stored classes standing in for engine
// classes of the same IDs (a hierarchy component, an asset, a component with
// an asset reference, a rigidbody, a manager), a journal of their awakes, a
// fixture writer that stores objects built in memory, and a test base that
// gives each test a fresh file system, temporary folder and persistent manager.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

// Awakes in order: "<label>:<mode>", and "threaded:<label>" for the loading
// thread's awake. Guarded: the loading thread writes it too.
std::vector<std::string> JournalSnapshot();
void ClearJournal();
void Record(const std::string& entry);
// Benchmarks turn the journal off (and the entries are then not even built).
void SetJournalEnabled(bool enabled);
bool IsJournalEnabled();

// Registers the object model and the test classes (the test environment
// does it for test executables; benchmarks call it themselves).
void StartLoadingTestClasses();

// Every test class carries a label (a stored field) and records its awakes.
template<class Base>
class Labelled : public Base
{
public:
    using Base::Base;
    void AwakeAfterLoad(int mode) override
    {
        Base::AwakeAfterLoad(mode);
        if (IsJournalEnabled())
            Record(label + ":" + std::to_string(mode));
    }
    void AwakeAfterLoadThreaded() override
    {
        if (IsJournalEnabled())
            Record("threaded:" + label);
    }
    std::string label;
};

// Hierarchy component (class 4): parent and children kept as direct pointers.
class TestTransform : public Labelled<Kyvex::Component>
{
public:
    static constexpr int kClassID = 4;
    using Labelled::Labelled;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    TestTransform* father = nullptr;
    std::vector<TestTransform*> children;
};

// An asset (class 43): a name, a value and a plain reference to another asset.
class TestMesh : public Labelled<EditorExtension>
{
public:
    static constexpr int kClassID = 43;
    using Labelled::Labelled;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    int value = 0;
    PPtr<TestMesh> other;
};

// A component (class 33) with a plain asset reference, loaded on dereference.
// With dereferenceWhileReading set, its read dereferences the reference.
class TestMeshFilter : public Labelled<Kyvex::Component>
{
public:
    static constexpr int kClassID = 33;
    using Labelled::Labelled;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    PPtr<TestMesh> mesh;
    static bool dereferenceWhileReading;
    static TestMesh* seenWhileReading;
};

class TestRigidbody : public Labelled<Kyvex::Component>
{
public:
    static constexpr int kClassID = 54;
    using Labelled::Labelled;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
};

class TestManager : public Labelled<EditorExtension>
{
public:
    static constexpr int kClassID = 5;
    using Labelled::Labelled;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
};

// Writes objects built in memory into a serialized file. References to
// objects added to this writer become {0, local ID}; references to objects
// mapped with MapExternal become {file ID, local ID}.
class FixtureWriter : public PPtrFileMapping
{
public:
    explicit FixtureWriter(const SerializedFileWriteOptions& options = SerializedFileWriteOptions());
    void Add(SInt64 localID, Object& object);
    // file ID n is the n-th AddExternal path.
    void AddExternal(const std::string& path);
    void MapExternal(Object& object, SInt32 fileID, SInt64 localID);
    bool Write(const std::string& path);
    SerializedFileWriter& Writer() { return m_Writer; }

    void InstanceIDToFileAndPathID(SInt32 instanceID, SInt32& fileID, SInt64& pathID, UInt32) override;
    SInt32 FileAndPathIDToInstanceID(SInt32, SInt64, UInt32) override { return 0; }

private:
    SerializedFileWriter m_Writer;
    std::map<SInt32, std::pair<SInt32, SInt64>> m_Places;
    std::vector<std::pair<SInt64, Object*>> m_Objects;
};

// A file of the given objects at their local IDs, referring to nothing outside.
bool WriteFixture(const std::string& path, std::initializer_list<std::pair<SInt64, Object*>> objects);

// Objects made in memory to be written as fixtures; freed by the test base.
template<class T>
T& MakeTemplate(const std::string& label)
{
    T* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
    object->ResetToDefaults();
    if constexpr (requires { object->label; })
        object->label = label;
    return *object;
}
// An asset template with a value and a reference to another asset.
inline TestMesh& MakeMeshTemplate(const std::string& label, int value = 0, TestMesh* other = nullptr)
{
    TestMesh& mesh = MakeTemplate<TestMesh>(label);
    mesh.value = value;
    mesh.other = other;
    return mesh;
}
Kyvex::GameObject& MakeGameObjectTemplate(const std::string& name, std::vector<Kyvex::Component*> components);

// Frees every object alive (templates and loaded objects).
void FreeAllObjects();

class LoadingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Temp(const std::string& name) const { return m_Folder + "/" + name; }
    PersistentManager& Manager() { return *GetPersistentManager(); }
    // Loads every object of the file with preallocated IDs, then registers
    // and wakes them, as a scene load does; answers their instance IDs.
    std::vector<SInt32> LoadWholeFile(const std::string& path, std::vector<SInt64>& localIDs, LoadProgress* progress = nullptr);
    // FreeAllObjects, under the name the tests built on this base use.
    static void DestroyAllObjects() { FreeAllObjects(); }
    // Messages logged since SetUp.
    static std::vector<std::string> Logged();
    static bool LoggedContains(const std::string& text);

private:
    std::string m_Folder;
};
