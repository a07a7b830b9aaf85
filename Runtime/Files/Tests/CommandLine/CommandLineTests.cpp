/*
 * Installs made-up command lines and checks what the switch, value and host folder functions
 * answer from them. An Arguments object owns the texts for the length of a scope and clears the
 * command line when it ends, so one case does not leak into the next. The last test covers the
 * copy buffer, which needs no arguments.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"

namespace
{
    using CommandLineTest = FilesTest;

    // Keeps the arguments alive while the command line points at them.
    struct Arguments
    {
        explicit Arguments(std::vector<std::string> texts) : texts(std::move(texts))
        {
            // The parameter of the same name has been moved from, so this-> is needed to reach the
            // member. The pointers refer to the member's strings, which must not change or move
            // afterwards.
            for (const std::string& text : this->texts)
                pointers.push_back(text.c_str());
            SetupCommandLine(int(pointers.size()), pointers.data());
        }
        // Clears the command line before the members are destroyed, so it is not left pointing at
        // freed texts.
        ~Arguments() { SetupCommandLine(0, nullptr); }
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
    };

    TEST_F(CommandLineTest, SwitchesIgnoreCaseButNeedExactlyOneDash)
    {
        struct Case
        {
            std::vector<std::string> arguments;
            bool human;
        };
        // The fourth case has the switch as its very first argument and still expects it to count.
        const Case cases[] = {
            {{"player", "-BATCHMODE"}, false},
            {{"player", "--batchmode"}, true},
            {{"player", "batchmode"}, true},
            {{"-batchmode"}, false},
            {{"player", "-automated"}, false},
            {{"player", "-force-clamped", "-runUnitTests"}, true},
        };
        for (const Case& c : cases)
        {
            Arguments arguments(c.arguments);
            EXPECT_EQ(IsHumanControllingUs(), c.human) << c.arguments.back();
        }
        Arguments tests({"player", "-rununittests"});
        EXPECT_TRUE(IsRunningUnitTests());
    }

    TEST_F(CommandLineTest, ValuesRunUpToTheNextSwitch)
    {
        {
            Arguments arguments({"player", "-fmoddebuglevel", "3", "-fmodprofiler"});
            EXPECT_EQ(GetCommandLineValues("fmoddebuglevel"), std::vector<std::string>{"3"});
            EXPECT_EQ(GetFirstCommandLineValue("fmoddebuglevel"), "3");
            EXPECT_TRUE(HasCommandLineSwitch("fmodprofiler"));
            EXPECT_TRUE(GetCommandLineValues("fmodprofiler").empty());
            EXPECT_TRUE(GetCommandLineValues("absent").empty());
            EXPECT_EQ(GetFirstCommandLineValue("absent"), "");
        }
        // A switch at the very end has no following argument to take as a value.
        Arguments last({"player", "-fmoddebuglevel"});
        EXPECT_TRUE(GetCommandLineValues("fmoddebuglevel").empty());
    }

    TEST_F(CommandLineTest, PersistentDataPathIsMadeUnderTheHomeFolder)
    {
        {
            Arguments arguments({"player", "-home", Temp("home")});
            const std::string expected = Temp("home/Documents");
            EXPECT_EQ(GetPersistentDataPath(), expected);
            EXPECT_TRUE(IsDirectoryCreated(expected));
            EXPECT_EQ(GetCachesFolderPath(), Temp("home/Library/Caches"));
        }
        // The home folder is a plain file here, so no Documents folder can be made beneath it and
        // the path comes back empty.
        Arguments blocked({"player", "-home", Temp("file")});
        WriteText(Temp("file"), "not a folder");
        EXPECT_EQ(GetPersistentDataPath(), "");
    }

    TEST_F(CommandLineTest, CopyBufferKeepsItsText)
    {
        EXPECT_EQ(GetSystemCopyBuffer(), "");
        SetSystemCopyBuffer("copied");
        EXPECT_EQ(GetSystemCopyBuffer(), "copied");
        // The buffer outlives the test, and the first check expects it empty, so it is emptied
        // again for a repeated run.
        SetSystemCopyBuffer("");
    }
}
