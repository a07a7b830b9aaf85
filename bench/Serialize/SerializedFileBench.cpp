// Reads 100,000 small objects from one serialized file on disk, and reads the
// same file's bytes into memory in one go; the ratio of the two rates says how
// close object reading comes to the physical limit.
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

namespace
{
// Local identifiers run from 1 to this number.
const int kObjectCount = 100000;
// The writer and the read target are given the same ID and type name.
const UInt16 kClassID = 1002;

struct Reference
{
    SInt32 instanceID = 0;
};
}

// A specialization can't be declared inside the unnamed namespace, so that namespace is closed
// here and reopened below. It must also come before SmallObject::Transfer is instantiated with a
// Reference.
template<>
struct SerializeTraits<Reference>
{
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    static void Transfer(Reference& data, TransferFunction& transfer) { transfer.TransferPPtrData(data.instanceID); }
};

namespace
{
// A small component: a reference, two numbers and a flag (24 bytes stored).
struct SmallObject
{
    Reference gameObject;
    SInt32 layer = 0;
    float weight = 0;
    UInt8 enabled = 0;
    static const char* GetTypeString() { return "SmallObject"; }
    // One template serves writing and reading, so the order of these calls is the stored layout.
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(enabled, "m_Enabled");
        // The numbers and the flag take 4 + 4 + 1 = 9 bytes and the padding 3, which leaves 12 of
        // the 24 for the reference.
        transfer.Align();
    }
};

// The benchmark's file, written once and removed at exit.
struct BenchFileHolder
{
    std::string path;
    ~BenchFileHolder() { std::remove(path.c_str()); }
};

const std::string& BenchFile()
{
    static const BenchFileHolder holder{[] {
        // mkstemp replaces the X characters in place, so the name must be a writable array. It
        // also creates the file; the descriptor is closed at once because the writer goes by the
        // name.
        char name[] = "/tmp/kyvex-serialize-bench-XXXXXX";
        close(mkstemp(name));
        SerializedFileWriter writer;
        SmallObject object;
        for (int id = 1; id <= kObjectCount; ++id)
        {
            // The values follow from the identifier: 33 gives layer 1, weight 16.5 and enabled 1.
            object.gameObject.instanceID = id;
            object.layer = id % 32;
            object.weight = id * 0.5f;
            object.enabled = id & 1;
            writer.AddValue(id, kClassID, "SmallObject", object);
        }
        writer.WriteToFile(name);
        return std::string(name);
    }()};
    return holder.path;
}

size_t FileSize()
{
    std::FILE* file = std::fopen(BenchFile().c_str(), "rb");
    std::fseek(file, 0, SEEK_END);
    size_t size = static_cast<size_t>(std::ftell(file));
    std::fclose(file);
    return size;
}

void PlainReadOfTheFile(benchmark::State& state)
{
    // Asking for the size first also creates the file on first use, which keeps the writing of it
    // out of the timed loop.
    const size_t size = FileSize();
    std::vector<UInt8> bytes(size);
    for (auto _ : state)
    {
        // Opening and closing are timed here because ReadAllObjects opens the file in each
        // iteration too.
        std::FILE* file = std::fopen(BenchFile().c_str(), "rb");
        size_t read = std::fread(bytes.data(), 1, size, file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void ReadAllObjects(benchmark::State& state)
{
    const size_t size = FileSize();
    for (auto _ : state)
    {
        SerializedFile* file = new SerializedFile();
        file->OpenForReading(BenchFile(), nullptr, kSerializedFileBlockSize, 2, 0);
        // One object and one target serve all entries, so each read overwrites the last and no
        // allocation per object is added here.
        SmallObject object;
        TransferTargetFor<SmallObject> target(object, kClassID, "SmallObject");
        for (const SerializedObjectEntry& entry : file->GetObjects())
            file->ReadObjectData(entry.localIdentifier, 1, true, nullptr, nullptr, target);
        benchmark::DoNotOptimize(object.weight);
        // The file was made with new but is given up through Release, not delete.
        file->Release();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    // Counts the whole file, not just the 24 bytes per object, so that the rate compares directly
    // with the plain read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
}

BENCHMARK(PlainReadOfTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
