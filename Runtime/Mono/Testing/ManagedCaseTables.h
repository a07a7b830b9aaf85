#pragma once
// For test executables that run C# tables of cases inside the embedded
// runtime: loading a test assembly from a managed folder, and running one
// table, the static method Run() of a class, whose text is the report
// (empty when every case held, else one line per failed case).
// Test code only (GoogleTest); main thread, the runtime started.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"

// The assembly's image; null (and a test failure) when it cannot be loaded.
inline ScriptingImagePtr LoadTestAssembly(const std::string& folder, const char* fileName)
{
    ScriptingImagePtr image = ScriptingLoadAssemblyImage(folder + "/" + fileName);
    if (image == nullptr)
        ADD_FAILURE() << "cannot load " << fileName << " from " << folder;
    return image;
}

// Runs <nameSpace>.<suite>.Run() of the assembly; an exception escaping it is reported.
inline std::string RunManagedCaseTable(const char* assembly, const char* nameSpace, const char* suite)
{
    ScriptingClassPtr klass = ScriptingFindClass(assembly, nameSpace, suite);
    ScriptingMethodPtr run = klass ? ScriptingFindMethod(klass, "Run", 0, 0) : nullptr;
    if (run == nullptr)
        return std::string("no table ") + suite;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr report = ScriptingMethodInvokeRaw(run, nullptr, nullptr, &exception);
    if (exception)
        return std::string("the table ") + suite + " raised an exception";
    return ScriptingStringToUTF8(report);
}
