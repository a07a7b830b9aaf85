#pragma once
#include <string>

// The managed runtime for the script API's tests: started once per process
// with the engine assembly and the C# case tables (KyvexEngineTests.dll),
// and a call that runs one table.

// Runs the static method Run() of the table class KyvexEngineTests.<suite>;
// returns its report: empty when every case held, otherwise one line per
// failed case (an exception escaping the table is reported too).
std::string RunCaseTable(const char* suite);

// Registers the stand-in bindings the tables need (see ScriptApiTestBindings.cpp).
void RegisterScriptApiTestBindings();

// Registers the scene, input and log-capture stand-ins (see HierarchyTestBindings.cpp).
void RegisterHierarchyTestBindings();

// Registers the rendering, display and Game Center stand-ins (see RenderingTestBindings.cpp).
void RegisterRenderingTestBindings();

// Registers the 2D physics stand-ins (see PhysicsTestBindings.cpp).
void RegisterPhysicsTestBindings();
