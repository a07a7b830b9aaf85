#include "Tools/DataBuilder/DescribedClassCheck.h"

#include "Runtime/Serialize/Transfer/FieldRenames.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

#include <algorithm>
#include <cstring>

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

// A type as descriptions name it.
std::string DescribedTypeName(const char* stored)
{
    return std::strcmp(stored, "unsigned int") == 0 ? "UInt32" : stored;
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
            if (match.IsNull() && open && !ScriptReads(name))
            {
                error = "field '" + name + "' is no field of " + className + " nor of its script " +
                        object.checkedScript + ": the engine would not read it";
                return false;
            }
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

    bool Field(const TypeTreeIterator& described, const TypeTreeIterator& engine, const std::string& name)
    {
        if (std::strcmp(described.Type(), engine.Type()) == 0)
            return Children(described, engine, name, false);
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
