#include <cstdio>

#include "Runtime/Mono/Serialization/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"

namespace
{
// One line per node below the root, in pre-order: indentation by level,
// "name:type [size]", then {flags} when not 0 and vN when the version is not 1.
std::vector<std::string> Dump(const TypeTree& tree)
{
    std::vector<std::string> lines;
    for (int i = 1; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        char line[256];
        std::snprintf(line, sizeof(line), "%*s%s:%s [%d]", 2 * (node.m_Level - 1), "", tree.ResolveString(node.m_NameStrOffset),
                      tree.ResolveString(node.m_TypeStrOffset), node.m_ByteSize);
        std::string text = line;
        if (node.m_MetaFlag != 0)
        {
            std::snprintf(line, sizeof(line), " {0x%x}", node.m_MetaFlag);
            text += line;
        }
        if (node.m_Version != 1)
            text += " v" + std::to_string(node.m_Version);
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> TreeOf(ScriptingObjectPtr object)
{
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0, nullptr, 0);
    builder.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptFields(builder, object, ScriptingObjectGetClass(object), nullptr);
    builder.EndTransfer();
    return Dump(tree);
}

struct TreeCase
{
    const char* className;
    std::vector<std::string> nodes;
};
}

// Flags: 0x800 every script field (inherited by its children), 0x100
// Boolean, 0x2000000 Char, 0x200000 engine vectors and float colours,
// 0x4000 aligned after, 0x8000 some child aligned, 1 hidden.
TEST_F(ScriptFieldTest, TypeTreeNodesPerFieldShape)
{
    const TreeCase cases[] = {
        {"TreeBool", {"b:UInt8 [1] {0x4900}", "after:int [4] {0x800}"}},
        {"TreeChar", {"c:UInt16 [2] {0x2004800}"}},
        // An Int16 enum has no node; a byte enum is aligned after.
        {"TreeEnums", {"i:int [4] {0x800}", "b:UInt8 [1] {0x4800}", "after:int [4] {0x800}"}},
        {"TreeColors",
         {"c32:ColorRGBA [4] {0x800} v2", "  rgba:unsigned int [4] {0x801}", "c:ColorRGBA [16] {0x200800}",
          "  r:float [4] {0x200801}", "  g:float [4] {0x200801}", "  b:float [4] {0x200801}", "  a:float [4] {0x200801}"}},
        {"TreeMask", {"mask:BitField [4] {0x800} v2", "  m_Bits:unsigned int [4] {0x400801}"}},
        {"TreeBytes",
         {"bytes:vector [-1] {0xc800}", "  Array:Array [-1] {0x4800}", "    size:int [4] {0x800}", "    data:UInt8 [1] {0x800}",
          "after:int [4] {0x800}"}},
        {"TreeInner",
         {"inner:Inner [4] {0x800}", "  v:int [4] {0x800}", "inners:Inner [-1] {0x800}", "  Array:Array [-1] {0x800}",
          "    size:int [4] {0x800}", "    data:Generic Mono [4] {0x800}", "      v:int [4] {0x800}"}},
        {"TreeEnemy", {"enemy:PPtr<$Enemy> [12] {0x800}", "  m_FileID:int [4] {0x801}", "  m_PathID:SInt64 [8] {0x801}"}},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(TreeOf(New(c.className)), c.nodes) << c.className;
}

// One element describes an array, whatever its length.
TEST_F(ScriptFieldTest, TypeTreeOfAnArrayDoesNotDependOnItsLength)
{
    const std::vector<std::string> expected = {"values:vector [-1] {0x800}", "  Array:Array [-1] {0x800}", "    size:int [4] {0x800}",
                                               "    data:int [4] {0x800}"};
    int empty = 0, large = 1000;
    EXPECT_EQ(TreeOf(CallStatic("TreeInts", "WithLength", {&empty})), expected);
    EXPECT_EQ(TreeOf(CallStatic("TreeInts", "WithLength", {&large})), expected);
    EXPECT_EQ(TreeOf(New("TreeInts")), expected);  // null
}

// Building the tree fills a null nested class field and runs no callback.
TEST_F(ScriptFieldTest, TypeTreeFillsNullNestedFieldsAndRunsNoCallback)
{
    ScriptingObjectPtr object = ScriptingObjectNew(TestClass("CallbackOuter"));
    CallStaticForString("CallbackOuter", "TakeLog");
    TreeOf(object);
    EXPECT_NE(Field<ScriptingObjectPtr>(object, "inner"), nullptr);
    EXPECT_EQ(CallStaticForString("CallbackOuter", "TakeLog"), "");
}

// A style's name is aligned inside (after its characters) and after the name.
TEST_F(ScriptFieldTest, TypeTreeOfAStyleAlignsItsNameInsideAndAfter)
{
    const std::vector<std::string> nodes = TreeOf(New("TreeStyle"));
    ASSERT_GE(nodes.size(), 6u);
    const std::vector<std::string> head(nodes.begin(), nodes.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"style:GUIStyle [-1] {0x8800}", "  m_Name:string [-1] {0xc800}",
                                              "    Array:Array [-1] {0x4801}", "      size:int [4] {0x801}",
                                              "      data:char [1] {0x801}", "  m_Normal:GUIStyleState [28] {0x800}"}));
    EXPECT_EQ(nodes.back(), "after:int [4] {0x800}");
}
