// Arbitrary bytes as a serialized file: opening must fail or succeed softly,
// and every object of an opened file must read without crashing, both through
// the stream readers and (with converters and a differing layout) the safe reader.
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializeLog.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
struct Probe
{
    bool flag = false;
    SInt32 count = 0;
    float ratio = 0;
    std::string name;
    std::vector<SInt32> values;
    std::vector<std::string> tags;
    static const char* GetTypeString() { return "Probe"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(flag, "flag");
        t.Align();
        t.Transfer(count, "count");
        t.Transfer(ratio, "ratio");
        t.Transfer(name, "m_Name");
        t.Transfer(values, "values");
        t.Transfer(tags, "tags");
    }
};

bool Setup()
{
    SetSerializeLogSink([](SerializeLogKind, const std::string&) {});
    RegisterBasicTypeConverters();
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    (void)ready;
    SerializedFile* file = new SerializedFile();
    std::vector<UInt8> bytes(data, data + size);
    if (file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0) == kSerializedFileOpened)
    {
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            Probe probe;
            // The entry's type ID as class ID: a stored tree, when present, is compared and read through.
            TransferTargetFor<Probe> target(probe, entry.typeID, "Probe");
            file->ReadObjectData(entry.localIdentifier, 1, true, nullptr, nullptr, target);
        }
    }
    file->Release();
    return 0;
}
