/*
 * Starts the object model once per test program, gives each LoadingTest its own folder, file
 * system and persistent manager, and turns objects built in memory into serialized files that the
 * tests load back. StartLoadingTestClasses has to run before objects can be made by class ID; the
 * test environment below calls it. A FixtureWriter collects objects and their places first and
 * serializes them in Write, answering for the place of each reference itself. Awakes and log
 * messages gather in two locked lists that SetUp empties, so a test sees just its own.
 */
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

#include <ftw.h>

#include <cstdlib>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
std::mutex s_JournalLock;
std::vector<std::string> s_Journal;
std::mutex s_LogLock;
std::vector<std::string> s_Logged;

void RecordLog(const char* message, const char*, LogType)
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    s_Logged.emplace_back(message);
}

// Callback for the nftw walk in TearDown. remove deletes files and empty directories alike, and a
// nonzero result from it ends the walk.
int RemoveOne(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

// Transfers a list of direct pointers as references; entries the transfer
// changed are resolved the way every reference read is.
template<class T, class TransferFunction>
void TransferPointerList(TransferFunction& transfer, std::vector<T*>& pointers, const char* name)
{
    // The pointers travel as PPtr values, and the copy taken before the transfer tells whether it
    // changed them. If it did not, as when writing, the direct pointers stay as they are.
    std::vector<PPtr<T>> stored(pointers.begin(), pointers.end());
    const std::vector<PPtr<T>> before = stored;
    transfer.Transfer(stored, name, 0x41);
    if (stored == before)
        return;
    const bool threaded = (transfer.GetFlags() & kLoadedByPersistentManager) != 0;
    pointers.clear();
    for (const PPtr<T>& reference : stored)
    {
        Object* object = ResolveInstanceIDForRead(reference.GetInstanceID(), threaded);
        // A reference that does not resolve, or resolves to an object of another class, becomes a
        // null entry instead of being dropped, so the list keeps its stored length and order. The
        // class check is what makes the static_cast valid.
        pointers.push_back(object && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr);
    }
}

// Base supplies nothing but its kClassID here, so it need not be the C++ base of T: TestManager
// derives from EditorExtension yet is registered under GameManagerStandIn.
template<class T, class Base>
void RegisterTestClass(const char* name)
{
    RegisterClassInfo(T::kClassID, Base::kClassID, name, int(sizeof(T)), ProduceObjectOfClass<T>, false);
}

// Carries the class ID that TestManager is registered under; no object of it is made, hence the
// size 0 and ProduceNothing at its registration.
class GameManagerStandIn
{
public:
    static constexpr int kClassID = 9;
};

bool s_JournalEnabled = true;
}

// The order matters: the classes are registered first, so that InitializeClassRegistry takes them
// into the class hierarchy, and the message handler and class callbacks follow once that hierarchy
// stands.
void StartLoadingTestClasses()
{
    Kyvex::GameObject::RegisterClass();
    Behaviour::RegisterClass();
    RegisterTestClass<TestTransform, Kyvex::Component>("Transform");
    RegisterTestClass<TestMeshFilter, Kyvex::Component>("MeshFilter");
    RegisterTestClass<TestRigidbody, Kyvex::Component>("Rigidbody");
    RegisterTestClass<TestMesh, EditorExtension>("Mesh");
    RegisterClassInfo(GameManagerStandIn::kClassID, kClassID_Object, "GameManager", 0, ProduceNothing, true);
    RegisterTestClass<TestManager, GameManagerStandIn>("TimeManager");
    RegisterObjectModelClasses();
    InitializeClassRegistry();
    CreateMessageHandler();
    CallClassInitCallbacks();
    CallClassPostInitCallbacks();
    InitializeMessageForwarders();

    // The object model asks for a parent through this hook. The cast holds because TestTransform
    // is the class registered as Transform; a root answers null, its father's default.
    HierarchyServices hierarchy;
    hierarchy.getParent = [](Kyvex::Component& transform) -> Kyvex::Component* {
        return static_cast<TestTransform&>(transform).father;
    };
    SetHierarchyServices(hierarchy);
    SetLogEntryHandler(RecordLog, true);
}

namespace
{
// Handed to gtest during static initialization, before the tests run. gtest owns the environment
// from then on and calls SetUp once ahead of all tests and TearDown once after them.
class LoadingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartLoadingTestClasses(); }
    void TearDown() override { CallClassCleanupCallbacks(); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new LoadingEnvironment);
}

std::vector<std::string> JournalSnapshot()
{
    std::lock_guard<std::mutex> lock(s_JournalLock);
    return s_Journal;
}

void ClearJournal()
{
    std::lock_guard<std::mutex> lock(s_JournalLock);
    s_Journal.clear();
}

void SetJournalEnabled(bool enabled)
{
    s_JournalEnabled = enabled;
}

bool IsJournalEnabled()
{
    return s_JournalEnabled;
}

void Record(const std::string& entry)
{
    if (!s_JournalEnabled)
        return;
    std::lock_guard<std::mutex> lock(s_JournalLock);
    s_Journal.push_back(entry);
}

// The stored classes.

template<class TransferFunction>
void TestTransform::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(label, "m_Label");
    TransferObjectPointer(transfer, father, "m_Father", 0x41);
    TransferPointerList(transfer, children, "m_Children");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestTransform)

template<class TransferFunction>
void TestMesh::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.Transfer(label, "m_Label");
    transfer.Transfer(value, "m_Value");
    transfer.Transfer(other, "m_Other");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestMesh)

bool TestMeshFilter::dereferenceWhileReading = false;
TestMesh* TestMeshFilter::seenWhileReading = nullptr;

template<class TransferFunction>
void TestMeshFilter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(label, "m_Label");
    // The reference must be read before the dereference below, which resolves the value just
    // stored in mesh while this object's own read is still under way.
    transfer.Transfer(mesh, "m_Mesh");
    if (transfer.IsReading() && dereferenceWhileReading)
        seenWhileReading = mesh.Resolve();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestMeshFilter)

template<class TransferFunction>
void TestRigidbody::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(label, "m_Label");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestRigidbody)

template<class TransferFunction>
void TestManager::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.Transfer(label, "m_Label");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TestManager)

// Fixtures.

FixtureWriter::FixtureWriter(const SerializedFileWriteOptions& options) : m_Writer(options)
{
    m_Writer.SetPPtrFileMapping(this);
}

// Keeps a plain pointer, so the object must stay alive until Write. File ID 0 in its place means
// the file being written.
void FixtureWriter::Add(SInt64 localID, Object& object)
{
    m_Places[object.GetInstanceID()] = {0, localID};
    m_Objects.emplace_back(localID, &object);
}

void FixtureWriter::AddExternal(const std::string& path)
{
    FileIdentifier external{};
    external.pathName = path;
    m_Writer.AddExternal(external);
}

// Gives the object a place for references only; it is not stored in this file. MapExternal(mesh,
// 1, 7) makes references to mesh come out as {1, 7}.
void FixtureWriter::MapExternal(Object& object, SInt32 fileID, SInt64 localID)
{
    m_Places[object.GetInstanceID()] = {fileID, localID};
}

bool FixtureWriter::Write(const std::string& path)
{
    // Objects are added last, once every reference has its place.
    for (auto& [localID, object] : m_Objects)
    {
        ObjectTransferTarget target(*object);
        m_Writer.AddObject(localID, UInt16(object->GetClassID()), target);
    }
    // Emptied so that a second Write does not hand the same objects to m_Writer again.
    m_Objects.clear();
    return m_Writer.WriteToFile(path);
}

void FixtureWriter::InstanceIDToFileAndPathID(SInt32 instanceID, SInt32& fileID, SInt64& pathID, UInt32)
{
    // An instance ID with no recorded place, such as that of an object neither added nor mapped,
    // is written as {0, 0}.
    auto found = m_Places.find(instanceID);
    fileID = found == m_Places.end() ? 0 : found->second.first;
    pathID = found == m_Places.end() ? 0 : found->second.second;
}

bool WriteFixture(const std::string& path, std::initializer_list<std::pair<SInt64, Object*>> objects)
{
    FixtureWriter fixture;
    for (const auto& [localID, object] : objects)
        fixture.Add(localID, *object);
    return fixture.Write(path);
}

Kyvex::GameObject& MakeGameObjectTemplate(const std::string& name, std::vector<Kyvex::Component*> components)
{
    auto* gameObject = static_cast<Kyvex::GameObject*>(Object::CreateByClassID(kClassID_GameObject, 0, kMemBaseObject));
    gameObject->ResetToDefaults();
    gameObject->SetName(name.c_str());
    for (Kyvex::Component* component : components)
    {
        // The link is made in both directions, since the game object's list and the component's
        // pointer back to it are separate.
        gameObject->AppendComponentRaw(component);
        component->SetGameObjectInternal(gameObject);
    }
    return *gameObject;
}

// The test base.

void LoadingTest::SetUp()
{
    {
        std::lock_guard<std::mutex> lock(s_LogLock);
        s_Logged.clear();
    }
    ClearJournal();
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char pattern[] = "/tmp/kyvex-loading-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    CreateFileSystem();
    // Relative paths are data-folder files, as in the player.
    GetFileSystem()->SetCurrentDirectory(m_Folder);
    CreatePersistentManager();
    Manager().SetDataFolder(m_Folder);
    // These are static members that outlive a test, so a value left by the previous one has to be
    // reset here.
    TestMeshFilter::dereferenceWhileReading = false;
    TestMeshFilter::seenWhileReading = nullptr;
}

void LoadingTest::TearDown()
{
    // Reverse of SetUp: objects go while the persistent manager still exists, and the manager goes
    // before the file system. The folder is deleted last, with FTW_DEPTH visiting contents before
    // their directory so that it is empty when removed, and FTW_PHYS keeping the walk from
    // following symbolic links.
    DestroyAllObjects();
    CleanupPersistentManager();
    DestroyFileSystem();
    ::nftw(m_Folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<SInt32> LoadingTest::LoadWholeFile(const std::string& path, std::vector<SInt64>& localIDs,
                                              LoadProgress* progress)
{
    std::vector<SInt32> ids;
    ObjectAwakeQueue queue(kMemSerialization);
    Manager().Lock();
    // Zero means success. EXPECT rather than ASSERT lets a failed load still reach Unlock below.
    EXPECT_EQ(Manager().LoadFileCompletelyThreaded(path, localIDs, ids, -1, true, progress), 0);
    Manager().ExtractPendingObjects(ids.data(), int(ids.size()), queue);
    // Done under the same lock as the load. The objects are already in the queue by now, so
    // registering and waking them needs neither the stream nor the lock.
    if (!Manager().IsExternalStream(path))
        Manager().UnloadStream(path, true);
    Manager().Unlock();
    queue.RegisterObjects();
    queue.AwakeAllLoaded();
    return ids;
}

void FreeAllObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(kClassID_Object, objects, false);
    // Two passes: every object is released before the first one is freed, so no release runs while
    // part of the objects is already gone.
    for (Object* object : objects)
        Object::ReleaseBeforeDelete(object);
    for (Object* object : objects)
        DestroyAndFreeObject(object);
}

std::vector<std::string> LoadingTest::Logged()
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    return s_Logged;
}

bool LoadingTest::LoggedContains(const std::string& text)
{
    // Searches a copy of the messages, so the log lock is not held meanwhile. A match anywhere
    // within a message is enough.
    for (const std::string& message : Logged())
    {
        if (message.find(text) != std::string::npos)
            return true;
    }
    return false;
}
