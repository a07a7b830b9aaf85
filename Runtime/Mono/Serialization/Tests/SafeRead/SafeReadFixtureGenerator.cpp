// Writes the safe-read fixtures at build time: for each class that
// TestScriptsV1's Fixtures.Names() lists, a default-constructed instance's
// type tree and data, as the type-tree and write kinds produce them.
//
//   kyvex_safe_read_fixture_generator <managed folder> <output file>
//
// Output: per class, a 32-bit length and the class name, a 32-bit length and
// the tree in its blob form, a 32-bit length and the data (native byte order).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/Serialization/TransferScriptFields.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Transfer/StreamWriteTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

// The collector scans stacks conservatively and the runtime keeps its
// memory until the process ends (see the test host).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:detect_stack_use_after_return=0";
}

namespace
{
void AppendBlock(std::vector<UInt8>& out, const void* data, size_t size)
{
    const UInt32 length = static_cast<UInt32>(size);
    const UInt8* lengthBytes = reinterpret_cast<const UInt8*>(&length);
    out.insert(out.end(), lengthBytes, lengthBytes + 4);
    out.insert(out.end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
}

bool AppendFixture(std::vector<UInt8>& out, const std::string& className)
{
    ScriptingClassPtr klass = ScriptingFindClass("TestScriptsV1.dll", "KyvexSafeRead", className.c_str());
    ScriptingObjectPtr instance = klass ? ScriptingObjectNew(klass) : nullptr;
    if (instance == nullptr)
        return false;
    ScriptingObjectInvokeDefaultConstructor(instance);

    TypeTree tree;
    TypeTreeBuilder builder(tree, 0, nullptr, 0);
    builder.BeginTransfer("Base", className.c_str(), nullptr, 0);
    TransferScriptFields(builder, instance, klass, nullptr);
    builder.EndTransfer();
    std::vector<UInt8> blob;
    tree.WriteBlob(blob, false);

    std::vector<UInt8> data;
    MemoryCacheWriter writer(data);
    StreamWriteTransfer transfer(0);
    transfer.SetupWrite(writer);
    TransferScriptFields(transfer, instance, klass, nullptr);
    transfer.CompleteWriting();

    AppendBlock(out, className.data(), className.size());
    AppendBlock(out, blob.data(), blob.size());
    AppendBlock(out, data.data(), data.size());
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <managed folder> <output file>\n", argv[0]);
        return 2;
    }
    const std::string managed = argv[1];
    if (!ScriptingStartRuntime(managed))
        return 1;
    RegisterAllInternalCalls();
    ScriptingImagePtr engine = ScriptingLoadAssemblyImage(managed + "/KyvexEngine.dll");
    ScriptingImagePtr scripts = ScriptingLoadAssemblyImage(managed + "/TestScriptsV1.dll");
    if (engine == nullptr || scripts == nullptr)
        return 1;
    ScriptingSetLoadedImages({engine, scripts});
    if (!ScriptingBindEngineImage(engine))
        return 1;
    FillCommonScriptingClasses(GetCommonScriptingClasses());

    ScriptingMethodPtr names = ScriptingFindMethodByName("TestScriptsV1.dll", "KyvexSafeRead", "Fixtures", "Names");
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr list = names ? ScriptingMethodInvokeRaw(names, nullptr, nullptr, &exception) : nullptr;
    if (list == nullptr || exception != nullptr)
        return 1;

    std::vector<UInt8> out;
    std::stringstream classNames(ScriptingStringToUTF8(list));
    for (std::string className; std::getline(classNames, className, ',');)
    {
        if (!AppendFixture(out, className))
        {
            std::fprintf(stderr, "cannot write the fixture of %s\n", className.c_str());
            return 1;
        }
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return file ? 0 : 1;
}
