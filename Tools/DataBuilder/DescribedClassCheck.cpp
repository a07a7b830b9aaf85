#include "Tools/DataBuilder/DescribedClassCheck.h"

#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// The engine's child of `engine` that the safe reader would match with a
// described field of this name: by name, else by a former name.
TypeTreeIterator EngineFieldNamed(const TypeTreeIterator& engine, const char* name)
{
    for (TypeTreeIterator child = engine.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    for (TypeTreeIterator child = engine.Children(); !child.IsNull(); child = child.Next())
        if (const std::vector<const char*>* former = FindFormerFieldNames(GetFieldRenames(), engine.Type(), child.Name()))
            for (const char* old : *former)
                if (std::strcmp(old, name) == 0)
                    return child;
    return TypeTreeIterator();
}

// A described UInt8[]: a count, then that many bytes, as the engine's
// typeless data (a texture's or a mesh's raw bytes) is stored.
bool IsByteArray(const TypeTreeIterator& described)
{
    if (std::strcmp(described.Type(), "vector") != 0)
        return false;
    TypeTreeIterator array = described.Children();
    if (array.IsNull())
        return false;
    TypeTreeIterator element = array.Children().Next();
    return !element.IsNull() && std::strcmp(element.Type(), "UInt8") == 0;
}

// The element of a described array ("vector" > "Array" > size, data), or
// null for any other node.
TypeTreeIterator ArrayElement(const TypeTreeIterator& described)
{
    if (std::strcmp(described.Type(), "vector") != 0)
        return TypeTreeIterator();
    TypeTreeIterator array = described.Children();
    return array.IsNull() ? TypeTreeIterator() : array.Children().Next();
}

// The members of the engine values a script field may hold, by their
// stored type: the engine reads such a value member by member, whatever
// the record's own name.
const std::vector<std::string>* EngineValueMembers(const std::string& stored)
{
    static const std::map<std::string, std::vector<std::string>> members = {
        {"Vector2f", {"x", "y"}},         {"Vector3f", {"x", "y", "z"}}, {"Vector4f", {"x", "y", "z", "w"}},
        {"Quaternionf", {"x", "y", "z", "w"}}, {"Rectf", {"x", "y", "width", "height"}},
        {"ColorRGBA", {"r", "g", "b", "a"}},
    };
    auto found = members.find(stored);
    return found == members.end() ? nullptr : &found->second;
}

// A described value the engine reads as `stored`: the same type, a basic
// value its converters turn into that type, or a record with an engine
// value's members.
bool ValueStoresAs(const TypeTreeIterator& described, const std::string& stored)
{
    if (described.Type() == stored)
        return true;
    if (described.Children().IsNull())
        return FindBasicTypeConverter(described.Type(), stored.c_str()) != nullptr;
    const std::vector<std::string>* members = EngineValueMembers(stored);
    if (members == nullptr)
        return false;
    size_t index = 0;
    for (TypeTreeIterator child = described.Children(); !child.IsNull(); child = child.Next(), ++index)
        if (index == members->size() || child.Name() != (*members)[index])
            return false;
    return index == members->size();
}

// A described value the engine reads into a script field stored as
// `stored`: a reference ("&Transform": any PPtr, whose target's class is
// checked once the file is built) or a value (ValueStoresAs).
bool ValueOrReferenceStoresAs(const TypeTreeIterator& described, const std::string& stored)
{
    if (!stored.empty() && stored[0] == '&')
        return std::strncmp(described.Type(), "PPtr<", 5) == 0;
    return ValueStoresAs(described, stored);
}

// A type as descriptions name it ("&Transform[]", a script's reference
// field, as "PPtr<Transform>[]").
std::string DescribedTypeName(const char* stored)
{
    if (stored[0] == '&')
    {
        const std::string name(stored + 1);
        const bool array = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
        return "PPtr<" + (array ? name.substr(0, name.size() - 2) : name) + ">" + (array ? "[]" : "");
    }
    return std::strcmp(stored, "unsigned int") == 0 ? "UInt32" : stored;
}

// A described field's type as descriptions name it, "T[]" for an array.
std::string DescribedArrayTypeName(const TypeTreeIterator& described)
{
    const TypeTreeIterator element = ArrayElement(described);
    return element.IsNull() ? DescribedTypeName(described.Type()) : DescribedTypeName(element.Type()) + "[]";
}

struct FieldCheck
{
    const std::string& className;
    const DescribedObject& object;
    std::string& error;
    std::string& field;  // the object's field at fault

    // A field the engine's class does not list, on a script component: one
    // of its script's unless the script's fields are unknown (a script named
    // by index, or none).
    bool ScriptReads(const std::string& name) const
    {
        if (object.checkedScript.empty())
            return true;
        const std::vector<std::string>& fields = object.checkedScriptFields;
        return std::find(fields.begin(), fields.end(), name) != fields.end();
    }

    // The stored type of a script field when the engine names it by itself
    // ("int", "Vector3f", "int[]"), else empty.
    const std::string& ScriptType(const std::string& name) const
    {
        static const std::string unknown;
        auto found = object.checkedScriptTypes.find(name);
        return found == object.checkedScriptTypes.end() ? unknown : found->second;
    }

    // Whether the engine reads the described script field (at `name`, its
    // path) into its field: the same type, or a number it converts (element
    // by element in an array); a record of the script's own is checked
    // member by member (ScriptRecordMembers), and a field of a type the
    // builder does not know is not checked.
    bool ScriptStoresAs(const TypeTreeIterator& described, const std::string& name) const
    {
        const std::string& stored = ScriptType(name);
        if (stored.empty() || stored[0] == '{' || object.checkedScript.empty())
            return true;  // records are checked member by member
        if (stored.size() > 2 && stored.compare(stored.size() - 2, 2, "[]") == 0)
        {
            const TypeTreeIterator element = ArrayElement(described);
            return !element.IsNull() && ValueOrReferenceStoresAs(element, stored.substr(0, stored.size() - 2));
        }
        return ValueOrReferenceStoresAs(described, stored);
    }

    // Checks a described script field's members when its script's field is
    // a record of the script's own (a [Serializable] class or struct, or an
    // array or list of them): every member must be one the engine reads into
    // that record, of a type it reads, and so on down nested records.
    bool ScriptRecordMembers(const TypeTreeIterator& described, const std::string& name)
    {
        const std::string& stored = ScriptType(name);
        if (stored == "{}")
            return ScriptMembers(described, name);
        if (stored == "{}[]")
        {
            const TypeTreeIterator element = ArrayElement(described);
            return element.IsNull() || ScriptMembers(element, name + "[]");
        }
        return true;
    }

    bool ScriptMembers(const TypeTreeIterator& record, const std::string& path)
    {
        for (TypeTreeIterator child = record.Children(); !child.IsNull(); child = child.Next())
        {
            const std::string name = path + "." + child.Name();
            if (!ScriptField(child, name))
                return false;
        }
        return true;
    }

    // A described field of a script at `name`: one the script's class (or
    // record) serializes, of a type the engine reads into it.
    bool ScriptField(const TypeTreeIterator& described, const std::string& name)
    {
        const auto unstored = object.unstoredScriptFields.find(name);
        if (unstored != object.unstoredScriptFields.end())
        {
            error = "field '" + name + "' of its script " + object.checkedScript + " is not stored (" +
                    unstored->second + "): the engine would not read it";
            return false;
        }
        if (!ScriptReads(name))
        {
            error = "field '" + name + "' is no field of " + className + " nor of its script " +
                    object.checkedScript + ": the engine would not read it";
            return false;
        }
        if (!ScriptStoresAs(described, name))
        {
            error = "field '" + name + "' is " + DescribedTypeName(ScriptType(name).c_str()) + " in its script " +
                    object.checkedScript + ", not " + DescribedArrayTypeName(described) + ": the engine would not read it";
            return false;
        }
        return ScriptRecordMembers(described, name);
    }

    // Compares the described node's children with the engine's; `current`:
    // the described record is at the engine's layout version, so every
    // field must be one of the engine's; `open`: fields the engine's class
    // does not list may belong to a script.
    bool Children(const TypeTreeIterator& described, const TypeTreeIterator& engine, const std::string& path,
                  bool open)
    {
        const bool current = described.GetNode().m_Version == engine.GetNode().m_Version;
        for (TypeTreeIterator child = described.Children(); !child.IsNull(); child = child.Next())
        {
            const std::string name = path.empty() ? child.Name() : path + "." + child.Name();
            if (path.empty())
                field = child.Name();
            TypeTreeIterator match = EngineFieldNamed(engine, child.Name());
            if (match.IsNull() && open && !object.checkedScript.empty() && !ScriptField(child, name))
                return false;
            if (match.IsNull())
            {
                if (!current || open)
                    continue;
                error = "field '" + name + "' is no field of " + className + " (layout version " +
                        std::to_string(engine.GetNode().m_Version) + "): the engine would not read it";
                return false;
            }
            if (!Field(child, match, name))
                return false;
        }
        return true;
    }

    // A record written at another layout version than the engine's that
    // names none of the engine's fields: the engine finds nothing of it to
    // read (a four-float ColorRGBA for a TextMesh's packed colour, say).
    bool SharesNoField(const TypeTreeIterator& described, const TypeTreeIterator& engine) const
    {
        if (described.Children().IsNull() || engine.Children().IsNull() ||
            described.GetNode().m_Version == engine.GetNode().m_Version)
            return false;
        for (TypeTreeIterator child = described.Children(); !child.IsNull(); child = child.Next())
            if (!EngineFieldNamed(engine, child.Name()).IsNull())
                return false;
        return true;
    }

    // The engine's fields of a record, "name type, ..." for a message.
    static std::string FieldList(const TypeTreeIterator& engine)
    {
        std::string list;
        for (TypeTreeIterator child = engine.Children(); !child.IsNull(); child = child.Next())
            list += (list.empty() ? "" : ", ") + DescribedTypeName(child.Type()) + " " + child.Name();
        return list;
    }

    bool Field(const TypeTreeIterator& described, const TypeTreeIterator& engine, const std::string& name)
    {
        if (std::strcmp(described.Type(), engine.Type()) == 0)
        {
            if (SharesNoField(described, engine))
            {
                error = "field '" + name + "' is " + DescribedTypeName(engine.Type()) + " version " +
                        std::to_string(engine.GetNode().m_Version) + " in " + className + " (" + FieldList(engine) +
                        "), not version " + std::to_string(described.GetNode().m_Version) +
                        ", whose fields it has none of: the engine would not read it";
                return false;
            }
            return Children(described, engine, name, false);
        }
        if (IsByteArray(described) && std::strcmp(engine.Type(), "TypelessData") == 0)
            return true;  // stored alike: a count, then the bytes
        const bool basic = described.Children().IsNull() && engine.Children().IsNull();
        if (basic && FindBasicTypeConverter(described.Type(), engine.Type()) != nullptr)
            return true;
        error = "field '" + name + "' is " + DescribedTypeName(engine.Type()) + " in " + className + ", not " +
                DescribedTypeName(described.Type()) + ": the engine would not read it";
        return false;
    }
};
}

bool CheckAgainstEngineClass(const DescribedObject& object, const TypeTree& described, bool hasScript,
                             EngineClassFinder find, std::string& error, std::string& field)
{
    field.clear();
    const std::string who = "object " + std::to_string(object.localIdentifier) + " (" + object.className + ")";
    const EngineClassLayout* engine = find(object.classID);
    if (engine == nullptr)
    {
        error = who + ": class ID " + std::to_string(object.classID) + " is no class of the engine";
        return false;
    }
    if (engine->name != object.className)
    {
        error = who + ": class ID " + std::to_string(object.classID) + " is the engine's " + engine->name +
                ", not " + object.className;
        return false;
    }
    if (engine->isAbstract)
    {
        error = who + ": " + engine->name + " is abstract: no object of it loads";
        return false;
    }
    std::string problem;
    FieldCheck check{engine->name, object, problem, field};
    if (check.Children(described.Root(), engine->layout.Root(), "", hasScript))
        return true;
    error = who + ": " + problem;
    return false;
}
