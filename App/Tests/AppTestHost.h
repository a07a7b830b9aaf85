#pragma once
// Runs the app's C# case tables inside the player's engine: a process that
// boots the headless device on a fresh home, launches the application over
// the case data (the app's scenes without the start-up synchronisation, and
// the tables' assembly), then calls KyvexAppTests.<table>.Run(). The tables
// advance frames themselves through KyvexAppTests.Frames.Tick, each frame
// 0.02 s of game time on a clock of the test's own (network time-outs use
// real time), and read the engine log through KyvexAppTests.EngineLog. The
// AR camera films the printed page's fixture (KYVEX_APP_TEST_PAGE, its
// frames), and KyvexAppTests.Probe reads what scripts cannot.
//
// The engine starts once per process and never again: each table runs in a
// child process of its own (see AppCaseTest).
#include <string>

// Boots, launches and runs the table; answers its report: empty when every
// case held, else one line per failed case.
std::string RunAppCaseTable(const std::string& bundle, const std::string& table);
