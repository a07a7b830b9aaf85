#pragma once
// The names a cloud service puts under its folder: the project ID (one
// folder level under "Kyvex") and the names of the files it saves,
// downloads and restores. Each must be one plain name, so that nothing is
// read or written outside the service's own folder: a name that is empty,
// "." or "..", or holds '/', '\' or a NUL byte is refused.
#include <string>

namespace KyvexEngine::CloudWebService
{
bool IsPlainServiceName(const std::string& name);

// Logs the refusal of a file name and answers false, or answers true.
bool CheckServiceFileName(const std::string& fileName);
}
