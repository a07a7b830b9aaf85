// The engine's start-up methods that come with a referenced engine
// assembly: the analytics client's start joins the engine's after-scene list
// of mainData's start-up method manager, which keeps the project's own lists.
#include "Tools/DataBuilder/DescribedStartupMethods.h"
#include "Tools/DataBuilder/Tests/DescriptionTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Values in braces follow this field order. { 0 0 "IslandStartup" 2 0 0 } is a class of assembly 0
// and namespace 0 with two methods, the first at index 0 of the method list, and not marked as an
// engine class.
const char* const kStartupRecords =
    "struct ClassInfo\n"
    "  int m_AssemblyNameIndex 0\n  int m_NamespaceIndex 0\n  string m_ClassName \"\"\n"
    "  int m_NumOfMethods 0\n  int m_MethodIndex 0\n  bool m_IsKyvexClass 0\n  align\nend\n"
    "struct ClassMethodInfo\n  int m_ClassIndex 0\n  string m_MethodName \"\"\n  int m_OrderNumber 0\nend\n";

// A manager of the given lists, as the engine's transfer lays it out.
std::string Manager(int id, const std::string& assemblies, const std::string& namespaces, const std::string& classes,
                    const std::string& methods, const std::string& orders)
{
    // The list arguments are spliced in as written, so an empty string gives an empty array. The
    // orders argument must already be whole lines ending in a new line, as Orders returns them,
    // because none is added after it.
    return "object " + std::to_string(id) + " 300 RuntimeInitializeOnLoadManager\n"
           "  string[] m_AssemblyNames " + assemblies + "\n  string[] m_NamespaceNames " + namespaces + "\n  align\n"
           "  ClassInfo[] m_ClassInfos " + classes + "\n  align\n"
           "  ClassMethodInfo[] m_ClassMethodInfos " + methods + "\n  align\n" + orders + "  align\nend\n";
}

// The numbers in these four lists are positions in m_ClassMethodInfos, so adding a method means
// appending it there and putting its position in one list.
std::string Orders(const std::string& engineBefore, const std::string& engineAfter, const std::string& before,
                   const std::string& after)
{
    return "  int[] m_BeforeKyvexMethodExecutionOrders " + engineBefore + "\n  int[] m_AfterKyvexMethodExecutionOrders " +
           engineAfter + "\n  int[] m_BeforeMethodExecutionOrders " + before + "\n  int[] m_AfterMethodExecutionOrders " +
           after + "\n";
}

// One class owns both methods: position 0 runs from the before list and position 1 from the after
// list, while both engine lists are empty.
const std::string kProjectManager =
    Manager(7, "\"SampleScripts.dll\"", "\"KyvexSamples\"", "{ 0 0 \"IslandStartup\" 2 0 0 }",
            "{ 0 \"BeforeFirstScene\" 0 } { 0 \"AfterFirstScene\" 1 }", Orders("", "", "0", "1"));

// mainData with the project's manager and its start-up methods joined by the analytics client's.
const std::string kProjectWithAnalytics =
    Manager(7, "\"SampleScripts.dll\" \"KyvexEngine.Analytics.dll\"", "\"KyvexSamples\" \"KyvexEngine.Analytics\"",
            "{ 0 0 \"IslandStartup\" 2 0 0 } { 1 1 \"AnalyticsClient\" 1 2 1 }",
            "{ 0 \"BeforeFirstScene\" 0 } { 0 \"AfterFirstScene\" 1 } { 1 \"StartOnLoad\" 0 }", Orders("", "2", "0", "1"));

// With no project entries ahead of it, the client's assembly, namespace, class and method all get
// index 0. Joined to the project's manager the same entries become 1, 1, 1 and 2.
std::string AnalyticsOnly(int id)
{
    return Manager(id, "\"KyvexEngine.Analytics.dll\"", "\"KyvexEngine.Analytics\"", "{ 0 0 \"AnalyticsClient\" 1 0 1 }",
                   "{ 0 \"StartOnLoad\" 0 }", Orders("", "0", "", ""));
}

// The highest local ID here is 5, so a manager that has to be made gets 6, the ID the expected
// text of that case uses.
const std::string kSettings = "object 1 129 PlayerSettings\nend\nobject 5 141 BuildSettings\nend\n";

// The first file's bytes after the engine methods of the references were added.
std::vector<UInt8> BuildWithReferences(const std::string& text, const std::vector<std::string>& references, int times = 1)
{
    // EXPECT is used throughout because the ASSERT macros return without a value and cannot stand
    // in a function that returns the bytes. With times above 1, the methods are added again to the
    // same parsed description, before anything is built.
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(text, description, error)) << error;
    for (int i = 0; i < times; ++i)
        EXPECT_TRUE(AddEngineStartupMethods(description.files[0], references, error)) << error;
    std::vector<UInt8> bytes;
    EXPECT_TRUE(BuildDescribedFile(description.files[0], bytes, error)) << error;
    return bytes;
}
}

TEST(DescribedStartupMethodsTest, TheAnalyticsStartJoinsTheEngineListsOfTheManager)
{
    struct Case
    {
        const char* what;
        std::string described;
        std::vector<std::string> references;
        std::string expected;
    };
    // A std::string copy, since two plain character pointers or literals cannot be joined with +
    // in the cases below.
    const std::string records = kStartupRecords;
    // The analytics assembly stands second, so it must be found anywhere in the references, and an
    // unrelated name before it must not matter.
    const std::vector<std::string> analytics = {"Other", "KyvexEngine.Analytics"};
    // Where the described text has no record layouts but the expected one does, the call has to
    // bring the ClassInfo and ClassMethodInfo layouts itself. The last two cases must come out
    // unchanged: one lacks the reference, the other is not mainData.
    const Case cases[] = {
        {"the project's manager keeps its lists", records + "file mainData\n" + kSettings + kProjectManager, analytics,
         records + "file mainData\n" + kSettings + kProjectWithAnalytics},
        {"a manager without fields", "file mainData\n" + kSettings + "object 6 300 RuntimeInitializeOnLoadManager\nend\n",
         analytics, records + "file mainData\n" + kSettings + AnalyticsOnly(6)},
        {"no manager: one is made after the highest local ID", "file mainData\n" + kSettings, analytics,
         records + "file mainData\n" + kSettings + AnalyticsOnly(6)},
        {"listed already: not twice", records + "file mainData\n" + kSettings + kProjectWithAnalytics, analytics,
         records + "file mainData\n" + kSettings + kProjectWithAnalytics},
        {"no engine assembly referenced", records + "file mainData\n" + kSettings + kProjectManager, {"Other"},
         records + "file mainData\n" + kSettings + kProjectManager},
        {"not the global managers' file", "file level0\n" + kSettings, analytics, "file level0\n" + kSettings},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built bytes are compared, not descriptions, so the added fields must match the
        // spelled-out manager in order, flags and alignment.
        EXPECT_EQ(BuildWithReferences(c.described, c.references), BuildDescribed(c.expected));
    }
    // Unlike the "listed already" case, whose entries are parsed from text, the second call here
    // meets the entries the first call put into the description.
    EXPECT_EQ(BuildWithReferences(records + "file mainData\n" + kSettings + kProjectManager, analytics, 2),
              BuildDescribed(records + "file mainData\n" + kSettings + kProjectWithAnalytics))
        << "adding twice lists the method once";
}

TEST(DescribedStartupMethodsTest, AManagerThatIsNotOneIsRefused)
{
    DataDescription description;
    std::string error;
    // This must parse: an array of strings is a valid field for a description. Only the start-up
    // step, which needs records in m_ClassInfos, refuses it.
    ASSERT_TRUE(ParseDataDescription("file mainData\nobject 4 300 RuntimeInitializeOnLoadManager\n"
                                     "  string[] m_ClassInfos \"x\"\nend\n",
                                     description, error))
        << error;
    EXPECT_FALSE(AddEngineStartupMethods(description.files[0], {"KyvexEngine.Analytics"}, error));
    EXPECT_EQ(error, "the start-up method manager (object 4, line 2): field m_ClassInfos is no array of records");
}
