// Writing and reading the script fields of one object (fifty fields of mixed
// value kinds and an int[1000]) through its cached command lists, against a
// plain loop that copies the same bytes between the same field offsets and
// a byte buffer (with the same zero fill after narrow fields). The engine's
// streams run over one memory block that holds the whole object, as the
// blocks of a serialized file (7 KiB) hold an object of this size; the
// 256-byte blocks of the test memory streams would measure block changes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/Cache/CacheReaderBase.h"
#include "Runtime/Serialize/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"

namespace
{
// Both LockBlock overrides below ignore the block number and hand out the same memory, so a stream
// must fit in this one block. The int[1000] alone takes 4 + 1000 * 4 = 4004 bytes.
constexpr size_t kStreamBlockSize = 64 * 1024;  // bytes; more than the object needs

// One reusable block of memory as the stream being written.
class OneBlockWriter : public CacheWriterBase
{
public:
    // The buffer is sized once here, so a writer that is kept across iterations adds no allocation
    // to the timed loop.
    OneBlockWriter() : m_Data(kStreamBlockSize) {}
    // The size stored here is what GetStreamLength and Bytes report; until the first finished
    // write both see an empty stream, although the buffer is already 64 KiB long.
    bool FinishWriting(size_t size) override { m_Size = size; return true; }
    void LockBlock(size_t, UInt8*& begin, UInt8*& end) override { begin = m_Data.data(); end = begin + m_Data.size(); }
    void UnlockBlock(size_t) override {}
    size_t GetBlockSize() const override { return kStreamBlockSize; }
    std::string GetStreamName() const override { return "BenchStream"; }
    size_t GetStreamLength() const override { return m_Size; }
    std::vector<UInt8> Bytes() const { return std::vector<UInt8>(m_Data.begin(), m_Data.begin() + m_Size); }

private:
    std::vector<UInt8> m_Data;
    size_t m_Size = 0;
};

// A byte buffer as one block of the stream being read.
class OneBlockReader : public CacheReaderBase
{
public:
    // Only a reference is kept, so the vector must outlive the reader and must not be resized
    // while a block is locked.
    explicit OneBlockReader(const std::vector<UInt8>& data) : m_Data(data) {}
    void ReadUncached(void* destination, size_t position, size_t size) override { std::memcpy(destination, m_Data.data() + position, size); }
    void LockBlock(size_t, UInt8*& begin, UInt8*& end) override
    {
        // The base class asks for mutable pointers, so the const is cast away. The same bytes
        // serve all iterations and have to stay unchanged.
        begin = const_cast<UInt8*>(m_Data.data());
        // The block ends where the data ends, not at GetBlockSize(), so the range handed out
        // covers stored bytes only.
        end = begin + m_Data.size();
    }
    void UnlockBlock(size_t) override {}
    size_t GetBlockSize() const override { return kStreamBlockSize; }
    std::string GetStreamName() const override { return "BenchStream"; }
    size_t GetStreamLength() const override { return m_Data.size(); }
    const UInt8* GetAddressOfMemory() override { return m_Data.data(); }

private:
    const std::vector<UInt8>& m_Data;
};

// Where one value field lies in the managed object. The baselines walk these spans in order, with
// the stream position as a running sum.
struct FieldSpan
{
    int offset;  // bytes from the object start
    int size;    // bytes
};

struct MixedFieldsFixture
{
    ScriptingObjectPtr object = nullptr;
    ScriptingGCHandle keepAlive = 0;  // the object is referenced from native memory only
    ScriptingClassPtr klass = nullptr;
    // Carries the command lists from one transfer to the next; writing and reading share this one
    // cache, and the destructor destroys the table it holds.
    MonoScriptCache cache;
    std::vector<FieldSpan> fields;  // in declaration order, the array excluded
    int arrayOffset = 0;

    MixedFieldsFixture()
    {
        ScriptingInvocation make("KyvexScriptingBench.dll", "KyvexBench", "MixedFields", "Make");
        ScriptingExceptionPtr exception = nullptr;
        object = make.Invoke(&exception);
        keepAlive = ScriptingGCHandleNew(object);
        klass = ScriptingObjectGetClass(object);
        cache.scriptClass = klass;
        std::vector<ScriptingFieldPtr> all;
        ScriptingClassGetFields(klass, all);
        for (ScriptingFieldPtr field : all)
        {
            ScriptingClassPtr fieldClass = ScriptingClassFromType(ScriptingFieldGetType(field));
            // Value fields become spans, and the remaining field is taken to be the int array. The
            // class may have just one reference field, since a second would overwrite arrayOffset,
            // and it has to be declared last, because the baselines place the array after all the
            // spans.
            if (ScriptingClassIsValueType(fieldClass))
                fields.push_back({ScriptingFieldGetOffset(field), ScriptingClassValueSizeInArray(fieldClass)});
            else
                arrayOffset = ScriptingFieldGetOffset(field);
        }
    }
    ~MixedFieldsFixture()
    {
        ScriptingGCHandleFree(keepAlive);
        DestroySerializationCommandTable(static_cast<SerializationCommandTable*>(cache.serializationCommands.load()));
    }

    // Loads the reference from the object at each call, so the caller gets the array that the
    // field refers to at that moment, even if a transfer has replaced it.
    ScriptingArrayPtr Array() const { return *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(object) + arrayOffset); }
};

MixedFieldsFixture& Fixture()
{
    // Built on the first call, not during static initialization: the constructor invokes managed
    // code, which needs the runtime that main starts before it runs the benchmarks.
    static MixedFieldsFixture fixture;
    return fixture;
}

// Rounds up to a multiple of 4: 5 gives (5 + 3) & ~3 = 8, and 8 stays 8.
size_t AlignedTo4(size_t position) { return (position + 3) & ~size_t(3); }

void WriteFields(OneBlockWriter& writer)
{
    MixedFieldsFixture& f = Fixture();
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    // Passing the fixture's cache is what lets repeated calls reuse the command lists. The
    // transfer has to be completed afterwards, before the writer is asked for its length or bytes.
    TransferScriptFields(transfer, f.object, f.klass, &f.cache);
    transfer.CompleteWriting();
}

// Gives the read benchmarks their input and the write baseline its byte count, so that engine and
// baseline rates rest on the same number of bytes.
std::vector<UInt8> WrittenFields()
{
    OneBlockWriter writer;
    WriteFields(writer);
    return writer.Bytes();
}

void ScriptFieldWrite(benchmark::State& state)
{
    OneBlockWriter writer;
    for (auto _ : state)
    {
        WriteFields(writer);
        // Makes the compiler treat memory as observed, so the stores of an iteration can't be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(writer.GetStreamLength()));
}

void ScriptFieldWriteBaseline(benchmark::State& state)
{
    MixedFieldsFixture& f = Fixture();
    const char* object = reinterpret_cast<const char*>(f.object);
    std::vector<UInt8> bytes(kStreamBlockSize);
    for (auto _ : state)
    {
        size_t position = 0;
        for (const FieldSpan& field : f.fields)
        {
            std::memcpy(bytes.data() + position, object + field.offset, field.size);
            position += field.size;
            // Only fields narrower than 4 bytes are padded. A 1-byte field at position 8 moves it
            // to 9, then zeros go to 9, 10 and 11 and the next field starts at 12; a 4-byte field
            // skips this loop.
            for (; field.size < 4 && position % 4 != 0; ++position)
                bytes[position] = 0;
        }
        ScriptingArrayPtr array = f.Array();
        // The array is stored as a 4-byte element count followed by the elements in one run, which
        // the read baseline relies on.
        const int32_t count = static_cast<int32_t>(ScriptingArrayLength(array));
        std::memcpy(bytes.data() + position, &count, 4);
        std::memcpy(bytes.data() + position + 4, ScriptingArrayElementAddress(array, 0, 4), size_t(count) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(WrittenFields().size()));
}

void ScriptFieldRead(benchmark::State& state)
{
    MixedFieldsFixture& f = Fixture();
    const std::vector<UInt8> bytes = WrittenFields();
    for (auto _ : state)
    {
        // Reader and transfer are made anew in each iteration, so their setup counts as part of
        // the engine's read.
        OneBlockReader reader(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        // The bytes were written from this same object, so reading them back leaves its values as
        // they were for the benchmarks that follow.
        TransferScriptFields(transfer, f.object, f.klass, &f.cache);
        transfer.GetReader().EndRead();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void ScriptFieldReadBaseline(benchmark::State& state)
{
    MixedFieldsFixture& f = Fixture();
    const std::vector<UInt8> bytes = WrittenFields();
    char* object = reinterpret_cast<char*>(f.object);
    for (auto _ : state)
    {
        size_t position = 0;
        for (const FieldSpan& field : f.fields)
        {
            std::memcpy(object + field.offset, bytes.data() + position, field.size);
            // Skips the zeros that follow a narrow field: a 1-byte field at 12 ends at 13 and the
            // next starts at 16, while a 4-byte field at 16 simply leads to 20.
            position = field.size < 4 ? AlignedTo4(position + field.size) : position + field.size;
        }
        int32_t count = 0;
        std::memcpy(&count, bytes.data() + position, 4);
        ScriptingArrayPtr array = f.Array();
        // The elements are copied into the existing array, so the lengths must agree or the copy
        // would run past one of them; on a mismatch the elements are left alone.
        if (static_cast<int32_t>(ScriptingArrayLength(array)) == count)
            std::memcpy(ScriptingArrayElementAddress(array, 0, 4), bytes.data() + position + 4, size_t(count) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
}

BENCHMARK(ScriptFieldWrite);
BENCHMARK(ScriptFieldWriteBaseline);
BENCHMARK(ScriptFieldRead);
BENCHMARK(ScriptFieldReadBaseline);
