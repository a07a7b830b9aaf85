/*
 * Adds the start-up methods that come with referenced engine assemblies to the start-up method
 * manager of the global managers' file. AddEngineStartupMethods picks the rows of
 * kEngineStartupMethods whose assembly is referenced, then finds the manager object or makes one.
 * ReadLists turns that object's fields into a StartupLists, AddMethod extends the lists, and
 * DescribeManager writes them out as description text, which ParseDataDescription turns back into
 * an object that replaces the old one. The lists refer to one another by index, so additions go at
 * the end and the indexes already described stay valid.
 */
#include "Tools/DataBuilder/DescribedStartupMethods.h"

#include <algorithm>
#include <set>

namespace
{
// The manager is recognised by this number, not by its class name. DescribeManager spells the same
// number out in its object line, so the two must change together.
const UInt16 kStartupManagerClassID = 300;
// The global managers' file, where the start-up method manager lives.
const char* const kGlobalManagersFile = "mainData";

// A start-up method of an engine assembly, and whether it runs after the
// first scene has loaded (else before).
struct EngineStartupMethod
{
    // Written without ".dll", as the references are; AddMethod appends the extension for the
    // manager's assembly list.
    const char* assembly;
    const char* nameSpace;
    const char* className;
    const char* methodName;
    // Selects the order list in AddMethod: true for orders[1], false for orders[0].
    bool afterSceneLoad;
};

// Rows are matched against the references one by one and added in table order, so a further engine
// method needs just a row here.
const EngineStartupMethod kEngineStartupMethods[] = {
    {"KyvexEngine.Analytics", "KyvexEngine.Analytics", "AnalyticsClient", "StartOnLoad", true},
};

// The manager's lists as plain values.
struct StartupLists
{
    // One class with start-up methods. The assembly and namespace are indexes into the two name
    // lists, so a name shared by several classes is stored once.
    struct Class
    {
        int assembly = 0;
        int nameSpace = 0;
        std::string name;
        // Number of methods the class has; AddMethod raises it by one for a method it appends.
        int methodCount = 0;
        // Index into methods of the class's first method.
        int firstMethod = 0;
        bool engine = false;
    };
    struct Method
    {
        // Index into classes, the link back from a method to its class.
        int classIndex = 0;
        std::string name;
        int order = 0;
    };
    std::vector<std::string> assemblies;
    std::vector<std::string> namespaces;
    std::vector<Class> classes;
    std::vector<Method> methods;
    // The values are indexes into methods. The position in this array must match kOrderFields, and
    // AddMethod relies on 0 and 1 being the engine's lists.
    std::vector<int> orders[4]; // engine before, engine after, project before, project after
};

// ReadLists and DescribeManager both pair entry n with orders[n], so a change of sequence here
// moves values to another list unless orders and AddMethod change too.
const char* const kOrderFields[4] = {"m_BeforeKyvexMethodExecutionOrders", "m_AfterKyvexMethodExecutionOrders",
                                     "m_BeforeMethodExecutionOrders", "m_AfterMethodExecutionOrders"};

const DescribedField* FindField(const std::vector<DescribedField>& fields, const std::string& name)
{
    for (const DescribedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// The field's first value, or an empty string when the field is missing or has no value. NumberOf
// builds on this to give absent numbers a default.
std::string TextOf(const std::vector<DescribedField>& fields, const char* name)
{
    const DescribedField* field = FindField(fields, name);
    return field && !field->values.empty() ? field->values[0] : std::string();
}

// Reads a field as a whole number. A missing or empty field counts as 0, and true and false count
// as 1 and 0, so the same function serves the flag of a class record.
bool NumberOf(const std::vector<DescribedField>& fields, const char* name, int& value, std::string& error)
{
    const std::string text = TextOf(fields, name);
    if (text.empty())
    {
        value = 0;
        return true;
    }
    if (text == "true" || text == "false")
    {
        value = text == "true";
        return true;
    }
    // Base 0 lets the prefix choose the base: "0x10" gives 16 and "010" gives 8. The end position
    // shows whether the whole text was used; "12x" stops at 2 of 3 characters and is refused.
    size_t end = 0;
    try
    {
        value = std::stoi(text, &end, 0);
    }
    catch (const std::exception&)
    {
        // Not a number, or too large for an int. The text is not empty here, so an end of 0 cannot
        // equal its size and the error below is reached.
        end = 0;
    }
    if (end == text.size())
        return true;
    error = "field " + std::string(name) + ": '" + text + "' is no whole number";
    return false;
}

// The records of an array field of records; none when the field is missing.
std::vector<const DescribedField*> Records(const DescribedObject& object, const char* name, std::string& error)
{
    // The pointers lead into the object's own fields, so they hold only while the object is
    // unchanged. A field of the wrong kind is reported through error alone, which ReadLists checks
    // at its end.
    std::vector<const DescribedField*> records;
    const DescribedField* field = FindField(object.fields, name);
    if (field == nullptr)
        return records;
    if (!field->record)
        error = "field " + std::string(name) + " is no array of records";
    for (const DescribedField& element : field->fields)
        records.push_back(&element);
    return records;
}

// Copies the manager's fields into plain lists. The error must be empty on entry, because the
// result is true only if it is still empty at the end; on failure the lists may be partly filled.
bool ReadLists(const DescribedObject& object, StartupLists& lists, std::string& error)
{
    if (const DescribedField* names = FindField(object.fields, "m_AssemblyNames"))
        lists.assemblies = names->values;
    if (const DescribedField* names = FindField(object.fields, "m_NamespaceNames"))
        lists.namespaces = names->values;
    for (const DescribedField* record : Records(object, "m_ClassInfos", error))
    {
        const std::vector<DescribedField>& fields = DescribedRecordFields(*record);
        StartupLists::Class info;
        // NumberOf fills an int, so the flag is read into one first and any value but 0 counts as
        // true.
        int engine = 0;
        info.name = TextOf(fields, "m_ClassName");
        if (!NumberOf(fields, "m_AssemblyNameIndex", info.assembly, error) ||
            !NumberOf(fields, "m_NamespaceIndex", info.nameSpace, error) ||
            !NumberOf(fields, "m_NumOfMethods", info.methodCount, error) ||
            !NumberOf(fields, "m_MethodIndex", info.firstMethod, error) || !NumberOf(fields, "m_IsKyvexClass", engine, error))
            return false;
        info.engine = engine != 0;
        lists.classes.push_back(info);
    }
    for (const DescribedField* record : Records(object, "m_ClassMethodInfos", error))
    {
        const std::vector<DescribedField>& fields = DescribedRecordFields(*record);
        StartupLists::Method method;
        method.name = TextOf(fields, "m_MethodName");
        if (!NumberOf(fields, "m_ClassIndex", method.classIndex, error) ||
            !NumberOf(fields, "m_OrderNumber", method.order, error))
            return false;
        lists.methods.push_back(method);
    }
    for (int list = 0; list < 4; ++list)
    {
        const DescribedField* order = FindField(object.fields, kOrderFields[list]);
        for (size_t i = 0; order && i < order->values.size(); ++i)
        {
            // The order lists hold bare values, not records. Wrapping a value in a field named
            // "data" lets NumberOf apply the same number rules, and a bad value is then reported
            // as "field data: ...".
            DescribedField number{"int", "data", {order->values[i]}, 0, nullptr, {}};
            int value = 0;
            if (!NumberOf({number}, "data", value, error))
                return false;
            lists.orders[list].push_back(value);
        }
    }
    return error.empty();
}

// The index of the name, which is appended if the list lacks it. Names must match exactly,
// including case.
int IndexOf(std::vector<std::string>& names, const std::string& name)
{
    auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        return int(found - names.begin());
    names.push_back(name);
    return int(names.size()) - 1;
}

// Enters one engine method in the lists: its assembly, namespace, class, method and order entry,
// reusing whatever is there. On empty lists the first method gets index 0 throughout, with a
// method count of 1 and an order list holding 0.
void AddMethod(StartupLists& lists, const EngineStartupMethod& method)
{
    const int assembly = IndexOf(lists.assemblies, std::string(method.assembly) + ".dll");
    const int nameSpace = IndexOf(lists.namespaces, method.nameSpace);
    // A class is the same only if assembly, namespace and name all agree; an equal name in another
    // namespace is another class.
    int classIndex = 0;
    while (classIndex < int(lists.classes.size()) &&
           !(lists.classes[classIndex].assembly == assembly && lists.classes[classIndex].nameSpace == nameSpace &&
             lists.classes[classIndex].name == method.className))
        ++classIndex;
    if (classIndex == int(lists.classes.size()))
    {
        StartupLists::Class added;
        added.assembly = assembly;
        added.nameSpace = nameSpace;
        added.name = method.className;
        // Must be taken before the method is appended below: with five methods listed it is 5, the
        // index the new one then gets.
        added.firstMethod = int(lists.methods.size());
        added.engine = true;
        lists.classes.push_back(added);
    }
    int methodIndex = 0;
    while (methodIndex < int(lists.methods.size()) &&
           !(lists.methods[methodIndex].classIndex == classIndex && lists.methods[methodIndex].name == method.methodName))
        ++methodIndex;
    if (methodIndex == int(lists.methods.size()))
    {
        lists.methods.push_back({classIndex, method.methodName, 0});
        lists.classes[classIndex].methodCount += 1;
    }
    // The project's lists, 2 and 3, are left alone. The search keeps a method that is already in
    // the chosen list from being entered again.
    std::vector<int>& order = lists.orders[method.afterSceneLoad ? 1 : 0];
    if (std::find(order.begin(), order.end(), methodIndex) == order.end())
        order.push_back(methodIndex);
}

// Puts text in quotes with a backslash before quotes and backslashes: a"b becomes "a\"b".
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The manager described as a hand-written one is, with its own record types.
std::string DescribeManager(const StartupLists& lists, const DescribedObject& object)
{
    // The struct blocks declare the record types used further down, so the text can be parsed on
    // its own. The records are written without field names, so their values must follow the order
    // of the members here.
    std::string text =
        "struct kyvex.ClassInfo type ClassInfo\n"
        "  int m_AssemblyNameIndex 0\n  int m_NamespaceIndex 0\n  string m_ClassName \"\"\n"
        "  int m_NumOfMethods 0\n  int m_MethodIndex 0\n  bool m_IsKyvexClass 0\n  align\nend\n"
        "struct kyvex.ClassMethodInfo type ClassMethodInfo\n"
        "  int m_ClassIndex 0\n  string m_MethodName \"\"\n  int m_OrderNumber 0\nend\n"
        "file startup\n";
    text += "object " + std::to_string(object.localIdentifier) + " 300 " + object.className +
            (object.versionGiven ? " version " + std::to_string(object.version) : std::string()) + "\n";
    // Writes one string array; an empty list leaves the field name with no values after it.
    const auto names = [&](const char* field, const std::vector<std::string>& values) {
        text += std::string("  string[] ") + field;
        for (const std::string& value : values)
            text += " " + Quoted(value);
        text += "\n";
    };
    names("m_AssemblyNames", lists.assemblies);
    names("m_NamespaceNames", lists.namespaces);
    text += "  align\n  kyvex.ClassInfo[] m_ClassInfos";
    // For a first engine class in empty lists this gives a record such as { 0 0 "AnalyticsClient"
    // 1 0 1 }: assembly, namespace, name, method count, first method, engine flag.
    for (const StartupLists::Class& info : lists.classes)
        text += " { " + std::to_string(info.assembly) + " " + std::to_string(info.nameSpace) + " " + Quoted(info.name) +
                " " + std::to_string(info.methodCount) + " " + std::to_string(info.firstMethod) + " " +
                (info.engine ? "1" : "0") + " }";
    text += "\n  align\n  kyvex.ClassMethodInfo[] m_ClassMethodInfos";
    for (const StartupLists::Method& method : lists.methods)
        text += " { " + std::to_string(method.classIndex) + " " + Quoted(method.name) + " " +
                std::to_string(method.order) + " }";
    text += "\n  align\n";
    for (int list = 0; list < 4; ++list)
    {
        text += std::string("  int[] ") + kOrderFields[list];
        for (int index : lists.orders[list])
            text += " " + std::to_string(index);
        text += "\n";
    }
    return text + "  align\nend\n";
}

// The local ID the file leaves free after its highest.
SInt64 NextFreeLocalID(const DescribedFile& file)
{
    SInt64 highest = 0;
    for (const DescribedObject& object : file.objects)
        highest = std::max(highest, object.localIdentifier);
    for (const DescribedMesh& mesh : file.meshes)
        highest = std::max(highest, mesh.localIdentifier);
    for (const DescribedTexture& texture : file.textures)
        highest = std::max(highest, texture.localIdentifier);
    // A font takes three local IDs: its own, its texture's and its material's.
    for (const DescribedFont& font : file.fonts)
        highest = std::max({highest, font.localIdentifier, font.textureIdentifier, font.materialIdentifier});
    return highest + 1;
}
}

bool AddEngineStartupMethods(DescribedFile& file, const std::vector<std::string>& references, std::string& error)
{
    std::vector<const EngineStartupMethod*> methods;
    for (const EngineStartupMethod& method : kEngineStartupMethods)
        if (std::find(references.begin(), references.end(), method.assembly) != references.end())
            methods.push_back(&method);
    // Tested before the manager is sought, so a file with nothing to add is neither changed nor
    // has its manager read.
    if (methods.empty() || file.name != kGlobalManagersFile)
        return true;

    auto manager = std::find_if(file.objects.begin(), file.objects.end(),
                                [](const DescribedObject& object) { return object.classID == kStartupManagerClassID; });
    if (manager == file.objects.end())
    {
        DescribedObject made;
        made.localIdentifier = NextFreeLocalID(file);
        made.classID = kStartupManagerClassID;
        made.className = "RuntimeInitializeOnLoadManager";
        file.objects.push_back(made);
        // Adding to the objects can invalidate iterators, so the manager's position is taken anew.
        manager = file.objects.end() - 1;
    }
    StartupLists lists;
    std::string problem;
    if (!ReadLists(*manager, lists, problem))
    {
        error = "the start-up method manager (object " + std::to_string(manager->localIdentifier) + ", line " +
                std::to_string(manager->line) + "): " + problem;
        return false;
    }
    for (const EngineStartupMethod* method : methods)
        AddMethod(lists, *method);
    // The text goes through the ordinary description parser, so the object gets its field types
    // the same way as one written by hand.
    DataDescription described;
    if (!ParseDataDescription(DescribeManager(lists, *manager), described, problem))
    {
        error = "the start-up method manager (object " + std::to_string(manager->localIdentifier) + ", line " +
                std::to_string(manager->line) + "): " + problem;
        return false;
    }
    // The text describes exactly one file with one object, so the first of each is the manager.
    DescribedObject& rewritten = described.files[0].objects[0];
    // The object line is the 16th of the generated text, which means nothing to the user. The
    // original line is copied over before the assignment below overwrites it.
    rewritten.line = manager->line;
    *manager = std::move(rewritten);
    return true;
}
