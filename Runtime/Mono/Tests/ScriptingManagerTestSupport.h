#pragma once
// A scripting manager in context slot 5 over the test process's runtime:
// the scripting classes and the engine classes the script-cache checks name
// registered, the message identifiers numbered, the common classes and the
// class-ID tables filled from the loaded engine and test assemblies (the
// manager is not woken: the test host has loaded them already).
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"

class ScriptingManagerTest : public testing::Test
{
protected:

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    MonoManager* manager = nullptr;
};
