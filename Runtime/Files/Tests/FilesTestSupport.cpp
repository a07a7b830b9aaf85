/*
 * Gives each file test an empty log record, a temporary folder and a new file system, and takes
 * them down again afterwards. While a test runs, the two hooks copy log messages and console lines
 * into shared lists; a lock guards these because tests may log from several threads, and readers
 * receive copies.
 */
#include "Runtime/Files/Tests/FilesTestSupport.h"

#include <ftw.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace
{
    std::mutex g_RecordLock;
    std::vector<std::string> g_Logged;
    std::vector<std::string> g_Printed;

    void RecordLog(const char* message, const char*, LogType)
    {
        std::lock_guard lock(g_RecordLock);
        g_Logged.emplace_back(message);
    }

    int RecordConsole(int level, const char* format, va_list arguments)
    {
        char buffer[4096];
        // The output is cut to 4095 characters and a terminator, so a longer line is recorded only
        // in part.
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        std::lock_guard lock(g_RecordLock);
        g_Printed.emplace_back(buffer);
        return 0;
    }

    int RemoveOne(const char* path, const struct stat*, int, FTW*)
    {
        return ::remove(path);
    }

    void RemoveTree(const std::string& folder)
    {
        // FTW_DEPTH visits the contents before their folder, since a folder must be empty to be
        // removed. FTW_PHYS keeps the walk from following symbolic links out of the tree.
        if (::nftw(folder.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS) != 0)
            ADD_FAILURE() << "could not remove " << folder;
    }
}

void FilesTest::SetUp()
{
    {
        std::lock_guard lock(g_RecordLock);
        g_Logged.clear();
        g_Printed.clear();
    }
    SetLogEntryHandler(RecordLog, true);
    SetConsolePrintfHook(RecordConsole);
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kyvex-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Folder = pattern;
    CreateFileSystem();
}

void FilesTest::TearDown()
{
    DestroyFileSystem();
    SetLogEntryHandler(nullptr);
    SetConsolePrintfHook(nullptr);
    RemoveTree(m_Folder);
}

void FilesTest::WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string FilesTest::ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesTest::Logged()
{
    std::lock_guard lock(g_RecordLock);
    return g_Logged;
}

std::vector<std::string> FilesTest::Printed()
{
    std::lock_guard lock(g_RecordLock);
    return g_Printed;
}

bool FilesTest::LoggedContains(const std::string& text)
{
    for (const std::string& message : Logged())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
