/*
 * Parses the file, object, external and script lines of a described file, and writes its objects.
 * The parsers only collect into DescribedFile; WriteDescribedObjects then gathers the objects
 * written by hand with those made from occlusion and managers lines, picks a layout version for
 * each and adds them to the writer. The local ID links an object to its script type index, which
 * is kept in a separate list of the file. Objects written by hand are also checked against the
 * engine's classes when the context can find them.
 */
#include "Tools/DataBuilder/DescribedObjects.h"

#include "Tools/DataBuilder/DescribedClassCheck.h"
#include "Tools/DataBuilder/DescribedFields.h"
#include "Tools/DataBuilder/DescribedManagers.h"
#include "Tools/DataBuilder/DescribedOcclusion.h"
#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>

bool ParseFileLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    if (tokens.size() < 2)
    {
        error = "file needs a name";
        return false;
    }
    file.name = tokens[1];
    // The length 2 is needed to have the zero character in the search set; without it the literal
    // would end there and only the slash would be looked for.
    if (file.name.empty() || file.name.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        file.name == "." || file.name == "..")
    {
        error = "a file name is one plain name inside the output folder";
        return false;
    }
    // The two flags take one token, the other options two, and those step i over their value
    // themselves. A value that fails its test falls through to the last branch, so `version 4`,
    // being below 5, gives the same message as an unknown option.
    for (size_t i = 2; i < tokens.size(); ++i)
    {
        const std::string& option = tokens[i];
        bool hasValue = i + 1 < tokens.size();
        if (option == "big-endian")
            file.options.bigEndian = true;
        else if (option == "no-type-trees")
            file.options.typeTrees = false;
        else if (option == "version" && hasValue && ParseValue(tokens[i + 1], file.options.version) &&
                 file.options.version >= 5 && file.options.version <= kMaxSerializedFileVersion)
            ++i;
        else if (option == "build-target" && hasValue && ParseValue(tokens[i + 1], file.options.buildTarget))
            ++i;
        else if (option == "engine-version" && hasValue)
            file.options.engineVersion = tokens[++i];
        else
        {
            error = "unknown or incomplete file option '" + option + "'";
            return false;
        }
    }
    return true;
}

bool ParseObjectStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    DescribedObject object;
    // Stays -1 unless `script` is given an index; -1 means the object has no script type.
    SInt16 scriptType = -1;
    bool valid = tokens.size() >= 4 && ParseValue(tokens[1], object.localIdentifier) && ParseValue(tokens[2], object.classID);
    for (size_t i = 4; valid && i < tokens.size(); i += 2)
    {
        if (i + 1 == tokens.size())
            valid = false;
        else if (tokens[i] == "version")
        {
            // ParseVersion supplies its own message, so this returns at once and the general one
            // below does not replace it.
            if (!ParseVersion(tokens[i + 1], object.version, error))
                return false;
            // Makes LayoutVersionToWrite keep this version instead of taking the engine's.
            object.versionGiven = true;
        }
        else if (tokens[i] != "script")
            valid = false;
        else if (!ParseValue(tokens[i + 1], scriptType))
        {
            // A value that does not parse as an index is taken as a class name. It adds nothing to
            // scriptTypeOfObject here, and WriteDescribedObjects refuses an object that still has
            // such a name.
            object.scriptClass = tokens[i + 1];
            valid = IsScriptClassName(object.scriptClass);
        }
    }
    if (!valid)
    {
        error = "object needs: local ID, class ID, class name [version <n>] [script <index> | script <class>]";
        return false;
    }
    object.className = tokens[3];
    object.line = line;
    if (!ClaimLocalID(object.localIdentifier, file, error))
        return false;
    // Added only after the ID is accepted, because ScriptTypeOf finds the entry by that ID.
    if (scriptType >= 0)
        file.scriptTypeOfObject.push_back({object.localIdentifier, scriptType});
    file.objects.push_back(object);
    return true;
}

bool ParseExternalStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    FileIdentifier external{};
    if (tokens.size() < 2)
    {
        error = "external needs a path";
        return false;
    }
    external.pathName = tokens[1];
    for (size_t i = 2; i < tokens.size(); ++i)
    {
        // A guid is four separate numbers. The bound i + 4 is tested before they are read, and the
        // step of 4 together with the loop's own moves past the word and all four.
        if (tokens[i] == "type" && i + 1 < tokens.size() && ParseValue(tokens[i + 1], external.type))
            ++i;
        else if (tokens[i] == "guid" && i + 4 < tokens.size() && ParseValue(tokens[i + 1], external.guid.data[0]) &&
                 ParseValue(tokens[i + 2], external.guid.data[1]) && ParseValue(tokens[i + 3], external.guid.data[2]) &&
                 ParseValue(tokens[i + 4], external.guid.data[3]))
            i += 4;
        else
        {
            error = "unknown or incomplete external option '" + tokens[i] + "'";
            return false;
        }
    }
    file.externals.push_back(external);
    return true;
}

bool ParseScriptTypeStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    SerializedScriptType script;
    if (tokens.size() != 3 || !ParseValue(tokens[1], script.fileIndex) || !ParseValue(tokens[2], script.localIdentifier))
    {
        error = "script needs: file index, local ID";
        return false;
    }
    file.scriptTypes.push_back(script);
    return true;
}

namespace
{
// The object's script type index in the file, or -1.
SInt16 ScriptTypeOf(const DescribedFile& file, const DescribedObject& object)
{
    SInt16 scriptType = -1;
    // The loop runs to the end, so if an ID had several entries the last would count.
    for (const auto& entry : file.scriptTypeOfObject)
        if (entry.first == object.localIdentifier)
            scriptType = entry.second;
    return scriptType;
}

constexpr UInt16 kScriptComponentClassID = 114;

// A script component (an object with a script type) loads its class through
// its own `PPtr<MonoScript> m_Script`: without the field it reads a null
// script and runs nothing.
bool HasScriptReference(const DescribedObject& object)
{
    // Name and type must both match exactly; an m_Script field of another type does not count.
    return std::any_of(object.fields.begin(), object.fields.end(), [](const DescribedField& field) {
        return field.name == "m_Script" && field.type == "PPtr<MonoScript>";
    });
}

// The layout version the object is written at: its own when described, else
// the current one of the engine's class of its ID and name.
SInt16 LayoutVersionToWrite(const DescribedObject& object, EngineClassFinder findEngineClass)
{
    // A version given on the line wins. Without a finder there is nothing to compare with, and the
    // object's own is kept.
    if (object.versionGiven || findEngineClass == nullptr)
        return object.version;
    const EngineClassLayout* engine = findEngineClass(object.classID);
    // The ID alone is not enough: when the engine's class of that ID has another name or is
    // abstract, its version says nothing about this object.
    if (engine == nullptr || engine->isAbstract || engine->name != object.className)
        return object.version;
    return engine->layout.Root().GetNode().m_Version;
}

// An object written by hand checked against the engine's class of its ID;
// the error names the line of the field at fault, else the object's.
bool CheckObject(const DescribedObject& object, SInt16 scriptType, EngineClassFinder findEngineClass,
                 std::string& error)
{
    TypeTree tree;
    BuildDescribedTypeTree(object, tree);
    std::string problem, field;
    if (CheckAgainstEngineClass(object, tree, scriptType >= 0, findEngineClass, problem, field))
        return true;
    // Starts from the object's line, for problems that name no field or one without a line of its
    // own. If several fields share the name, the last with a line is reported.
    int line = object.line;
    for (const DescribedField& described : object.fields)
        if (described.name == field && described.line != 0)
            line = described.line;
    error = "line " + std::to_string(line) + ": " + problem;
    return false;
}
} // namespace

bool WriteDescribedObjects(const DescribedFile& file, const DataBuildContext& context, SerializedFileWriter& writer,
                           std::vector<FileIdentifier>& externals, std::string& error)
{
    // Sized once in advance, since pointers to its elements are collected below.
    std::vector<DescribedObject> sceneSettings(file.occlusion.size());
    for (size_t i = 0; i < file.occlusion.size(); ++i)
    {
        std::string problem;
        if (!DescribeSceneSettings(file, file.occlusion[i], sceneSettings[i], problem))
        {
            error = "line " + std::to_string(file.occlusion[i].line) + ": occlusion: " + problem;
            return false;
        }
    }
    std::vector<DescribedObject> managers;
    if (!DescribeManagerDefaults(file, context, managers, externals, error))
    {
        const auto line = std::find_if(file.objects.begin(), file.objects.end(),
                                       [](const DescribedObject& object) { return object.managerDefault; });
        error = "line " + std::to_string(line->line) + ": managers: " + error;
        return false;
    }
    // Holds pointers into file.objects, sceneSettings and managers, so none of these may change in
    // size until the loop below is done.
    std::vector<const DescribedObject*> objects;
    for (const DescribedObject& object : file.objects)
        if (!IsReplacedManagerDefault(file, object))
            objects.push_back(&object);
    // The objects written by hand come first in the list, so i < byHandCount tells them from the
    // made ones, which skip the script reference and engine class checks.
    const size_t byHandCount = objects.size();  // the others are made from the occlusion and managers lines
    for (const std::vector<DescribedObject>* made : {&sceneSettings, &managers})
        for (const DescribedObject& object : *made)
            objects.push_back(&object);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Declared outside the branch because the reference below may refer to it for the rest of
        // the pass. The description itself stays unchanged.
        DescribedObject atEngineVersion;  // a copy only where the version differs
        const SInt16 version = LayoutVersionToWrite(*objects[i], context.findEngineClass);
        if (version != objects[i]->version)
        {
            atEngineVersion = *objects[i];
            atEngineVersion.version = version;
        }
        const DescribedObject& object = version != objects[i]->version ? atEngineVersion : *objects[i];
        // ScriptTypeOf looks only for an index in the file's list, so an object that still has a
        // class name here would otherwise be written without the script it asks for.
        if (!object.scriptClass.empty())
        {
            error = "line " + std::to_string(object.line) + ": object " + std::to_string(object.localIdentifier) +
                    " names the script class '" + object.scriptClass + "', but file '" + file.name +
                    "' has no scripts line";
            return false;
        }
        const SInt16 scriptType = ScriptTypeOf(file, object);
        // Tested before the engine class check, so that a missing script reference gets this
        // message, which says what to add.
        if (i < byHandCount && object.classID == kScriptComponentClassID && scriptType >= 0 &&
            !HasScriptReference(object))
        {
            error = "line " + std::to_string(object.line) + ": object " + std::to_string(object.localIdentifier) +
                    (object.checkedScript.empty() ? "" : " (" + object.checkedScript + ")") +
                    " needs the field PPtr<MonoScript> m_Script: a script component without its script "
                    "reference does not load";
            return false;
        }
        if (context.findEngineClass != nullptr && i < byHandCount &&
            !CheckObject(object, scriptType, context.findEngineClass, error))
            return false;
        // Objects are added as they pass, so after an error the writer already holds the ones
        // before it.
        AddDescribedObject(writer, object, scriptType);
    }
    return true;
}
