/*
 * Answers questions about the start arguments by scanning the host's array on demand, and keeps
 * the process's copy text. SetupCommandLine must run first: it stores the array and caches three
 * switches as flags, which the later mode queries read without another scan.
 */
#include "Runtime/Files/CommandLine/CommandLine.h"

#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Paths/StringUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"

namespace
{
    int g_ArgumentCount = 0;
    const char* const* g_Arguments = nullptr;
    bool g_BatchMode = false;
    bool g_Automated = false;
    bool g_RunUnitTests = false;

    std::string& CopyBuffer()
    {
        static std::string buffer;
        return buffer;
    }

    bool IsSwitch(const char* argument, const char* name)
    {
        // Just one dash is skipped, so "--batchmode" does not match the name "batchmode".
        return argument && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
    }

    int FindSwitch(const char* name)
    {
        // The first match wins, so values after a repeated switch are not found.
        for (int i = 0; i < g_ArgumentCount; ++i)
            if (IsSwitch(g_Arguments[i], name))
                return i;
        return -1;
    }
}

void SetupCommandLine(int argc, const char* const* argv)
{
    // A null array counts as zero arguments, which keeps the loops from touching it.
    g_ArgumentCount = argv ? argc : 0;
    g_Arguments = argv;
    // The switch lookups read the two globals set above, so they have to follow them.
    g_BatchMode = HasCommandLineSwitch("batchmode");
    g_Automated = HasCommandLineSwitch("automated");
    g_RunUnitTests = HasCommandLineSwitch("runUnitTests");
}

bool HasCommandLineSwitch(const char* name)
{
    return FindSwitch(name) >= 0;
}

std::vector<std::string> GetCommandLineValues(const char* name)
{
    std::vector<std::string> values;
    const int index = FindSwitch(name);
    if (index < 0)
        return values;
    // For "-list a b -x c", asking for "list" gives "a" and "b". A value such as "-5" also ends
    // the list.
    for (int i = index + 1; i < g_ArgumentCount && g_Arguments[i] && g_Arguments[i][0] != '-'; ++i)
        values.emplace_back(g_Arguments[i]);
    return values;
}

std::string GetFirstCommandLineValue(const char* name)
{
    std::vector<std::string> values = GetCommandLineValues(name);
    return values.empty() ? std::string() : values.front();
}

bool IsHumanControllingUs()
{
    return !g_BatchMode && !g_Automated;
}

bool IsRunningUnitTests()
{
    return g_RunUnitTests;
}

std::string GetPersistentDataPath()
{
    const std::string documents = GetDocumentsFolderPath();
    if (documents.empty())
        return std::string();
    const std::string path = AppendPathComponent(documents, "");
    return CreateDirectoryRecursive(path) ? path : std::string();
}

std::string GetSystemCopyBuffer()
{
    return CopyBuffer();
}

void SetSystemCopyBuffer(const std::string& text)
{
    CopyBuffer() = text;
}
