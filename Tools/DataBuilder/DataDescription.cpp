#include "Tools/DataBuilder/DataDescription.h"

#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/DescribedAnimation.h"
#include "Tools/DataBuilder/DescribedAudio.h"
#include "Tools/DataBuilder/DescribedFields.h"
#include "Tools/DataBuilder/DescribedFonts.h"
#include "Tools/DataBuilder/DescribedManagers.h"
#include "Tools/DataBuilder/DescribedMeshes.h"
#include "Tools/DataBuilder/DescribedMixers.h"
#include "Tools/DataBuilder/DescribedNavigation.h"
#include "Tools/DataBuilder/DescribedObjects.h"
#include "Tools/DataBuilder/DescribedOcclusion.h"
#include "Tools/DataBuilder/DescribedPackage.h"
#include "Tools/DataBuilder/DescribedScripts.h"
#include "Tools/DataBuilder/DescribedShaders.h"
#include "Tools/DataBuilder/DescribedTerrain.h"
#include "Tools/DataBuilder/DescribedTextures.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/Meshes/MeshFixtures.h"

#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <sstream>

namespace
{
// The statements a file holds, by keyword, each parsed by its family; an
// object's field lines follow it up to its "end". The block statements
// (file, struct, package and the lines up to an "end") are the reader's own.
struct FileStatement
{
    const char* keyword;
    StatementParser parse;
    bool opensFields;
};
const FileStatement kFileStatements[] = {
    {"object", ParseObjectStatement, true},       {"external", ParseExternalStatement, false},
    {"script", ParseScriptTypeStatement, false},  {"mesh", ParseMeshStatement, false},
    {"texture", ParseTextureStatement, false},    {"pixels", ParsePixelsStatement, false},
    {"sprite", ParseSpriteStatement, false},      {"shader", ParseShaderStatement, false},
    {"audio", ParseAudioStatement, false},        {"clip", ParseClipStatement, false},
    {"avatar", ParseAvatarStatement, false},      {"controller", ParseControllerStatement, false},
    {"terrain", ParseTerrainStatement, false},    {"navmesh", ParseNavMeshStatement, false},
    {"occlusion", ParseOcclusionStatement, false}, {"font", ParseFontStatement, false},
    {"guiskin", ParseSkinStatement, false},       {"managers", ParseManagersStatement, false},
    {"scripts", ParseScriptsStatement, false},
    {"mixer", ParseMixerStatement, false},        {"mixergroup", ParseMixerGroupStatement, false},
    {"mixersnapshot", ParseMixerSnapshotStatement, false},
};

// The file statement of a keyword, or null.
const FileStatement* FindFileStatement(const std::string& keyword)
{
    for (const FileStatement& statement : kFileStatements)
        if (keyword == statement.keyword)
            return &statement;
    return nullptr;
}

// What a file holds besides its objects, in the order it is written.
const AssetWriter kAssetWriters[] = {
    WriteDescribedMeshes,    WriteDescribedShaders,     WriteDescribedTextures, WriteDescribedTerrains,
    WriteDescribedNavMeshes, WriteDescribedAnimation,   WriteDescribedPixels,   WriteDescribedSprites,
    WriteDescribedFonts,     WriteDescribedSkins,       WriteDescribedAudio,    WriteDescribedMixers,
};
// The same-file parent a described Transform or RectTransform names in its
// "m_Father" field: its local ID, 0 for none (or a parent in another file),
// and the field's line.
SInt64 DescribedFatherOf(const DescribedObject& object, int& line)
{
    if (object.classID != 4 && object.classID != 224)
        return 0;
    for (const DescribedField& field : object.fields)
    {
        SInt32 fileID = -1;
        SInt64 pathID = 0;
        if (field.name == "m_Father" && field.values.size() == 2 && ParseValue(field.values[0], fileID) &&
            fileID == 0 && ParseValue(field.values[1], pathID))
        {
            line = field.line;
            return pathID;
        }
    }
    return 0;
}

// A transform that is its own ancestor has no place in the world: the
// player breaks the loop when it loads it (and says so), but it is almost
// always a typo, so the build names it, once a loop, at the parent field
// of its first member, as a warning: fixtures write such loops on purpose
// to see the engine's repair.
void NoteHierarchyCycles(const DescribedFile& file, std::vector<std::string>& warnings)
{
    std::map<SInt64, std::pair<SInt64, int>> fathers; // local ID -> (parent's local ID, line)
    for (const DescribedObject& object : file.objects)
    {
        int line = 0;
        if (const SInt64 father = DescribedFatherOf(object, line))
            fathers[object.localIdentifier] = {father, line};
    }
    std::set<SInt64> inNamedLoops;
    for (const auto& [start, link] : fathers)
    {
        if (inNamedLoops.count(start))
            continue;
        std::string chain = std::to_string(start);
        std::set<SInt64> seen{start};
        for (auto at = fathers.find(start); at != fathers.end(); at = fathers.find(at->second.first))
        {
            chain += " -> " + std::to_string(at->second.first);
            if (at->second.first == start)
            {
                warnings.push_back("line " + std::to_string(link.second) + ": warning: transform " +
                                   std::to_string(start) + " is its own ancestor (m_Father " + chain + ")");
                inNamedLoops.insert(seen.begin(), seen.end());
                break;
            }
            if (!seen.insert(at->second.first).second)
                break; // a loop above this transform: named from one of its own members
        }
    }
}
// The build settings of mainData list the scenes a script loads by index or
// name; scene i + 1 is read from the file "level<i>". A listed scene the
// description writes no level file for builds, as the player only finds out
// when a script loads it ("The scene file ... is not in the data folder"
// and no objects): it is named with the list's line as a warning.
void NoteScenesWithoutLevelFiles(const std::vector<DescribedFile>& files, std::vector<std::string>& warnings)
{
    const auto mainData =
        std::find_if(files.begin(), files.end(), [](const DescribedFile& file) { return file.name == "mainData"; });
    if (mainData == files.end())
        return;
    for (const DescribedObject& object : mainData->objects)
        for (const DescribedField& field : object.fields)
        {
            if (object.classID != 141 || field.name != "scenes")
                continue;
            for (size_t index = 1; index < field.values.size(); ++index)
            {
                const std::string level = "level" + std::to_string(index - 1);
                if (std::any_of(files.begin(), files.end(), [&](const DescribedFile& file) { return file.name == level; }))
                    continue;
                std::string scene = field.values[index];
                scene = scene.substr(scene.find_last_of('/') + 1);
                scene = scene.substr(0, scene.find_last_of('.'));
                warnings.push_back("line " + std::to_string(field.line) + ": warning: the build settings list scene " +
                                   std::to_string(index) + " ('" + scene + "'), but the description has no file " +
                                   level + " for it: loading it loads nothing");
            }
        }
}

// An input axis names its keys; the player reads a name the key table lacks
// (a typo such as "mouse0") as no key, so that axis never fires and nothing
// says why: each such name of a described InputManager is named with its
// line as a warning.
void NoteUnknownAxisKeys(const std::vector<DescribedFile>& files, std::vector<std::string>& warnings)
{
    std::set<std::string> keys;
    for (int code = 1; code < kKeyCodeCount; ++code)
        keys.insert(KeyNameFromCode(code));
    static const char* const kButtons[] = {"negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton"};
    for (const DescribedFile& file : files)
        for (const DescribedObject& object : file.objects)
            for (const DescribedField& field : object.fields)
            {
                if (object.classID != 13 || field.name != "m_Axes")
                    continue;
                for (const DescribedField& element : field.fields)
                {
                    const std::vector<DescribedField>& axis =
                        element.fields.empty() && element.record ? element.record->fields : element.fields;
                    std::string axisName;
                    for (const DescribedField& part : axis)
                        if (part.name == "m_Name" && !part.values.empty())
                            axisName = part.values.back();
                    for (const DescribedField& part : axis)
                    {
                        if (std::find(std::begin(kButtons), std::end(kButtons), part.name) == std::end(kButtons) ||
                            part.values.empty() || part.values.back().empty() || keys.count(part.values.back()) != 0)
                            continue;
                        warnings.push_back("line " + std::to_string(field.line) + ": warning: input axis '" + axisName +
                                           "': " + part.name + " '" + part.values.back() +
                                           "' is no key the player knows, so it never presses (key names are lower "
                                           "case with spaces: \"mouse 0\", \"left ctrl\", \"joystick button 0\", \"a\")");
                    }
                }
            }
}

// Each reference a field written by hand gives (file ID, path ID) and the
// field's line, nested records and arrays of references included; fields
// left without values (filled by the builder, or a record's defaults) give
// none.
void CollectReferences(const DescribedField& field, std::vector<std::pair<const DescribedField*, std::pair<SInt32, SInt64>>>& out)
{
    const std::string& type = field.type;
    if (type.rfind("PPtr<", 0) == 0 && field.fields.empty())
    {
        for (size_t i = 0; i + 1 < field.values.size(); i += 2)
        {
            SInt32 fileID = 0;
            SInt64 pathID = 0;
            if (ParseValue(field.values[i], fileID) && ParseValue(field.values[i + 1], pathID))
                out.push_back({&field, {fileID, pathID}});
        }
    }
    for (const DescribedField& child : field.fields)
        CollectReferences(child, out);
}

// The engine class a script component's own field refers to objects of
// ("Transform"; "MonoBehaviour" for a script class), from its script's
// stored type of the field ("&Transform", "&Transform[]"); empty for a
// field of another kind or an object whose script is unknown.
std::string ReferencedScriptClass(const DescribedObject& object, const DescribedField& field)
{
    const auto stored = object.checkedScriptTypes.find(field.name);
    if (object.checkedScript.empty() || stored == object.checkedScriptTypes.end() || stored->second.empty() ||
        stored->second[0] != '&')
        return "";
    std::string wanted = stored->second.substr(1);
    if (wanted.size() > 2 && wanted.compare(wanted.size() - 2, 2, "[]") == 0)
        wanted.resize(wanted.size() - 2);
    return wanted;
}

// The engine class an engine object's own field refers to objects of, from
// the class's layout: "Rigidbody2D" for a joint's "PPtr<Rigidbody2D>
// m_ConnectedRigidBody", "Material" for a renderer's "PPtr<Material>[]
// m_Materials"; empty for a top-level field of another kind, a field the
// layout does not have, a nested one, or a class the engine does not know.
std::string ReferencedEngineClass(const EngineClassLayout* layout, const DescribedField& field)
{
    if (layout == nullptr || layout->layout.NodeCount() == 0)
        return "";
    for (TypeTreeIterator child = layout->layout.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (field.name != child.Name())
            continue;
        TypeTreeIterator referenced = child;
        if (std::string(child.Type()) == "vector" && !child.Children().IsNull())
            referenced = child.Children().Children().Next(); // the array's element, after its size
        if (referenced.IsNull())
            return "";
        const std::string type = referenced.Type();
        if (type.rfind("PPtr<", 0) != 0 || type.back() != '>' || type[5] == '$')
            return "";
        return type.substr(5, type.size() - 6);
    }
    return "";
}

// A terrain's textures and tree prefabs are references of the file as well:
// one it does not hold, or one of another class (a texture given as a
// prefab), reads as null, and the ground loses a layer's colour or its trees
// without a word from the player. Layers without an alphamap for each four of
// them leave the whole ground white (the player says only that the splat maps
// are left empty), unless the asset is broken on purpose.
void NoteTerrainReferences(const DescribedTerrain& terrain, const std::string& fileName,
                           const std::map<SInt64, int>& objects, EngineClassFinder find, std::vector<std::string>& warnings)
{
    const std::string line = "line " + std::to_string(terrain.line) + ": warning: terrain '" + terrain.name + "': ";
    const auto note = [&](const std::string& what, SInt64 id, int classID, const char* wanted) {
        const auto target = objects.find(id);
        if (target == objects.end())
            warnings.push_back(line + what + " " + std::to_string(id) + ", which file '" + fileName +
                               "' does not have (it reads as null)");
        else if (target->second != classID)
        {
            const EngineClassLayout* layout = find != nullptr ? find(target->second) : nullptr;
            warnings.push_back(line + what + " " + std::to_string(id) + " is " +
                               (layout != nullptr ? "a " + layout->name : "of class " + std::to_string(target->second)) +
                               ", not a " + wanted + " (it reads as null)");
        }
    };
    constexpr int kTexture2D = 28, kGameObject = 1;
    for (const DescribedSplatLayer& layer : terrain.layers)
        note("layer texture", layer.texture, kTexture2D, "texture");
    for (SInt64 alphamap : terrain.alphamaps)
        if (alphamap != 0) // 0: made by the terrain at load
            note("alphamap", alphamap, kTexture2D, "texture");
    for (const DescribedGrassLayer& grass : terrain.grass)
        note("grass texture", grass.texture, kTexture2D, "texture");
    for (const DescribedTreeGrid& trees : terrain.trees)
        note("tree prefab", trees.prefab, kGameObject, "game object");
    const size_t needed = (terrain.layers.size() + 3) / 4;
    if (terrain.broken.empty() && terrain.alphamaps.size() < needed)
        warnings.push_back(line + std::to_string(terrain.layers.size()) + " layer" +
                           (terrain.layers.size() == 1 ? "" : "s") + " take " + std::to_string(needed) + " alphamap" +
                           (needed == 1 ? "" : "s") + " (one for each four layers, 0 for one the terrain makes), but only " +
                           std::to_string(terrain.alphamaps.size()) + (terrain.alphamaps.size() == 1 ? " is" : " are") +
                           " given: the player leaves the splat maps empty and the ground white");
}

// A reference to an object that is not there reads as null in the player,
// silently: a mesh filter without its mesh, a renderer without its
// material. A same-file reference to an object the built file does not
// hold (whatever line would have made it) and a file ID past the file's
// external references are noted as warnings with their line, not refused,
// since a reference left dangling on purpose is how a scene tests what the
// engine and its scripts make of a missing object. So is a script field's
// reference to an object of the file whose class the field's type does not
// take (a game object for a Transform field, a transform for a script's),
// which reads as null as well; `find` gives the engine's classes (none: not
// checked). References into the built-in resource file are checked against
// `builtins`, its objects (none: not checked), as a mistyped built-in ID
// (a material's shader 1 10781 for 10782) loses the object as silently.
void NoteUnresolvedReferences(const DescribedFile& described, const std::vector<UInt8>& bytes,
                              EngineClassFinder find, const std::map<SInt64, int>* builtins,
                              std::vector<std::string>& warnings)
{
    SerializedFile* built = new SerializedFile();
    const bool opened = built->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0) == kSerializedFileOpened;
    std::map<SInt64, int> objects;  // local ID -> class ID
    size_t externals = 0;
    SInt32 builtinFileID = 0;
    if (opened)
    {
        for (const SerializedObjectEntry& entry : built->GetObjects())
            objects[entry.localIdentifier] = entry.classID;
        externals = built->GetExternalReferences().size();
        const auto& externalFiles = built->GetExternalReferences();
        builtinFileID = builtins != nullptr ? BuiltinResourcesFileID({externalFiles.begin(), externalFiles.end()}) : 0;
    }
    built->Release();
    if (!opened)
        return; // nothing to check against; the reader will say what is wrong
    for (const DescribedObject& object : described.objects)
        for (const DescribedField& field : object.fields)
        {
            // The engine's own fields: a reference to an object of the wrong
            // class (a joint's body given as the body's sprite renderer, a
            // sprite given as its texture) reads as null, and the component
            // does nothing, silently.
            const std::string engineWanted =
                find != nullptr && object.checkedScript.empty() ? ReferencedEngineClass(find(object.classID), field) : "";
            std::vector<std::pair<const DescribedField*, std::pair<SInt32, SInt64>>> references;
            CollectReferences(field, references);
            for (const auto& [at, reference] : references)
            {
                const auto [fileID, pathID] = reference;
                const std::string line = "line " + std::to_string(field.line) + ": ";
                const std::string what = "object " + std::to_string(object.localIdentifier) + " (" + object.className +
                                         "): field '" + at->name + "' refers to ";
                if (fileID == 0 && pathID != 0 && objects.count(pathID) == 0)
                    warnings.push_back(line + "warning: " + what + "object " + std::to_string(pathID) + ", which file '" +
                                       described.name + "' does not have (it reads as null)");
                const bool builtin = builtinFileID != 0 && fileID == builtinFileID;
                const std::string named = (builtin ? "built-in resource " : "object ") + std::to_string(pathID);
                if (builtin && builtins->count(pathID) == 0)
                    warnings.push_back(line + "warning: " + what + named +
                                       ", which the built-in resource file does not have (it reads as null)");
                const std::string wanted = ReferencedScriptClass(object, *at);
                const std::map<SInt64, int>& holder = builtin ? *builtins : objects;
                const auto target = fileID == 0 || builtin ? holder.find(pathID) : holder.end();
                const EngineClassLayout* targetClass =
                    find != nullptr && target != holder.end() ? find(target->second) : nullptr;
                if (!wanted.empty() && wanted != "Object" && targetClass != nullptr &&
                    std::find(targetClass->lineage.begin(), targetClass->lineage.end(), wanted) == targetClass->lineage.end())
                    warnings.push_back(line + "warning: " + what + named + ", of class " +
                                       targetClass->name + ", which a field of " + wanted + " in its script " +
                                       object.checkedScript + " does not take (it reads as null)");
                if (!engineWanted.empty() && engineWanted != "Object" && targetClass != nullptr &&
                    std::find(targetClass->lineage.begin(), targetClass->lineage.end(), engineWanted) ==
                        targetClass->lineage.end())
                    warnings.push_back(line + "warning: " + what + named + ", of class " +
                                       targetClass->name + ", where it takes a " + engineWanted + " (it reads as null)");
                if (fileID < 0 || static_cast<size_t>(fileID) > externals)
                    warnings.push_back(line + "warning: " + what + "file " + std::to_string(fileID) + ", but file '" +
                                       described.name + "' has " + std::to_string(externals) + " external reference" +
                                       (externals == 1 ? "" : "s") + " (it reads as null)");
            }
        }
    for (const DescribedTerrain& terrain : described.terrains)
        NoteTerrainReferences(terrain, described.name, objects, find, warnings);
}
// The built-in resource file's objects, read once for a build when a
// reference into it is first checked; none (nothing checked) without the
// file in the context or when it cannot be read (the managers line says so
// where it needs the file).
class BuiltinObjectsOnce
{
public:
    const std::map<SInt64, int>* Objects(const DataBuildContext& context)
    {
        if (!m_Read && !context.builtinResourcesFile.empty())
        {
            std::string ignored;
            m_Readable = ReadBuiltinObjects(context.builtinResourcesFile, m_Objects, ignored);
        }
        m_Read = true;
        return m_Readable ? &m_Objects : nullptr;
    }

private:
    bool m_Read = false, m_Readable = false;
    std::map<SInt64, int> m_Objects;  // local ID -> class ID
};
} // namespace

bool ParseDataDescription(const std::string& text, DataDescription& description, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    Tokens tokens;
    enum { kTopLevel, kInObject, kInStruct, kInPackage } block = kTopLevel;
    DescribedStruct openStruct;
    ProceduralPackage::Package openPackage;
    std::string openPackageName;
    int objectDepth = 0;              // of the open object's fields
    size_t objectExpandedFields = 0;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        std::string problem;
        const int first = number;
        tokens = Tokens();
        bool ok = Tokenize(line, tokens, problem);
        while (ok && tokens.Continues())
        {
            tokens.DropLast();
            if (!std::getline(lines, line))
                break;
            ++number;
            ok = Tokenize(line, tokens, problem);
        }
        if (ok && !tokens.empty())
        {
            const std::string keyword = tokens[0]; // a copy: package values replace the tokens
            DescribedFile* file = description.files.empty() ? nullptr : &description.files.back();
            const FileStatement* statement = FindFileStatement(keyword);
            if (block == kInPackage)
            {
                if (keyword != "end")
                    ok = ParsePackageLine(tokens.text, openPackage, problem);
                else
                {
                    ok = WriteDescribedPackage(openPackage, description.packages[openPackageName], problem);
                    if (!ok)
                        problem = "package '" + openPackageName + "': " + problem;
                    block = kTopLevel;
                }
            }
            else if (block != kTopLevel)
            {
                if (keyword != "end")
                {
                    ok = ExpandPackageValues(tokens, description.packages, problem);
                    if (ok && block == kInObject)
                        MarkScriptReference(tokens, file->objects.back());
                    if (ok)
                        ok = block == kInObject ? ParseFieldLine(tokens, description.structs, file->objects.back().fields,
                                                                 objectDepth, objectExpandedFields, problem)
                                                : ParseFieldLine(tokens, description.structs, openStruct.fields,
                                                                 openStruct.depth, openStruct.expandedFields, problem);
                    if (ok && block == kInObject)
                        file->objects.back().fields.back().line = first;
                }
                else if (block == kInStruct)
                    description.structs.push_back(std::make_shared<const DescribedStruct>(std::move(openStruct)));
                if (ok && keyword == "end")
                    block = kTopLevel;
            }
            else if (keyword == "file")
            {
                description.files.emplace_back();
                ok = ParseFileLine(tokens, description.files.back(), problem);
                for (size_t i = 0; ok && i + 1 < description.files.size(); ++i)
                {
                    if (description.files[i].name == description.files.back().name)
                    {
                        ok = false;
                        problem = "file '" + description.files.back().name + "' is described twice";
                    }
                }
            }
            else if (keyword == "struct")
            {
                ok = ParseStructLine(tokens, description.structs, openStruct, problem);
                if (ok)
                    block = kInStruct;
            }
            else if (keyword == "package")
            {
                ok = tokens.size() == 2 && description.packages.count(tokens[1]) == 0;
                if (ok)
                {
                    openPackage = {};
                    openPackageName = tokens[1];
                    block = kInPackage;
                }
                else
                    problem = tokens.size() == 2 ? "package '" + tokens[1] + "' is declared twice"
                                                 : "package needs: a name";
            }
            else if (statement == nullptr)
            {
                ok = false;
                problem = "unknown keyword '" + keyword + "'";
            }
            else if (file == nullptr)
            {
                ok = false;
                problem = "'" + keyword + "' before any file line";
            }
            else
            {
                ok = statement->parse(tokens, first, *file, problem);
                if (ok && statement->opensFields)
                {
                    objectDepth = 0;
                    objectExpandedFields = 0;
                    block = kInObject;
                }
            }
        }
        if (!ok)
        {
            error = "line " + std::to_string(first) + ": " + problem;
            return false;
        }
    }
    if (block == kInObject)
    {
        error = "the last object has no 'end'";
        return false;
    }
    if (block == kInStruct)
    {
        error = "struct '" + openStruct.name + "' has no 'end'";
        return false;
    }
    if (block == kInPackage)
    {
        error = "package '" + openPackageName + "' has no 'end'";
        return false;
    }
    for (DescribedFile& described : description.files)
        if (!DescribeFontDefaults(described, error))
            return false;
    return true;
}

std::string ResourceFileName(const std::string& fileName)
{
    return fileName + ".resource";
}

bool BuildDescribedFile(const DescribedFile& file, std::vector<UInt8>& bytes, std::string& error,
                        const DataBuildContext& context, std::vector<UInt8>* resource)
{
    SerializedFileWriter writer(file.options);
    std::vector<FileIdentifier> externals = file.externals;
    if (!WriteDescribedObjects(file, context, writer, externals, error))
        return false;
    std::vector<UInt8> ownResource;
    FileBuild build{file, context, writer, resource ? *resource : ownResource, externals};
    build.resource.clear();
    for (AssetWriter write : kAssetWriters)
        if (!write(build, error))
            return false;
    for (const SerializedScriptType& script : file.scriptTypes)
        writer.AddScriptType(script.fileIndex, script.localIdentifier);
    for (const FileIdentifier& external : externals)
        writer.AddExternal(external);
    bytes = writer.Write();
    error.clear();
    return true;
}

namespace
{
bool WriteFileBytes(const std::string& path, const std::vector<UInt8>& bytes, std::string& error)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out != nullptr && std::fclose(out) != 0)
        written = false;
    if (!written)
        error = "cannot write " + path;
    return written;
}

// The files of a data folder, held until every one of them has built.
using BuiltFiles = std::vector<std::pair<std::string, std::vector<UInt8>>>;

// Writes the built files beside their final names first and then puts
// them in place, so that a build that fails (or a write that fails, a
// full disk) leaves the folder's earlier files as they were rather than
// half of a new build mixed with them.
bool WriteBuiltFiles(const std::string& folder, const BuiltFiles& files, std::string& error)
{
    const auto partialPath = [&](size_t i) { return folder + "/" + files[i].first + ".partial"; };
    const auto removePartials = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            std::remove(partialPath(i).c_str());
    };
    for (size_t i = 0; i < files.size(); ++i)
        if (!WriteFileBytes(partialPath(i), files[i].second, error))
        {
            error = "cannot write " + folder + "/" + files[i].first;
            removePartials(0, i + 1);
            return false;
        }
    for (size_t i = 0; i < files.size(); ++i)
        if (std::rename(partialPath(i).c_str(), (folder + "/" + files[i].first).c_str()) != 0)
        {
            error = "cannot write " + folder + "/" + files[i].first;
            removePartials(i, files.size());
            return false;
        }
    return true;
}
} // namespace

namespace
{
bool NamesScriptClasses(const DescribedFile& file)
{
    return std::any_of(file.objects.begin(), file.objects.end(),
                       [](const DescribedObject& object) { return !object.scriptClass.empty(); });
}

// The script classes the objects of files[first] name, and, when that file
// lends its classes, those of the later files without scripts lines.
std::vector<std::string> NamedScriptClasses(const std::vector<DescribedFile>& files, size_t first, bool lends)
{
    std::vector<std::string> named;
    for (size_t i = first; i < files.size(); ++i)
        if (i == first || (lends && files[i].scripts.empty()))
            for (const DescribedObject& object : files[i].objects)
                if (!object.scriptClass.empty())
                    named.push_back(object.scriptClass);
    return named;
}

// The file that lends its script classes to the later files without scripts
// lines (the scenes' level files): the first with scripts lines, else the
// one the player reads first (mainData), else the first that names script
// classes; files.size() for none.
size_t ScriptClassLender(const std::vector<DescribedFile>& files)
{
    for (auto lends : std::initializer_list<bool (*)(const DescribedFile&)>{
             [](const DescribedFile& file) { return !file.scripts.empty(); },
             [](const DescribedFile& file) { return file.name == "mainData"; }, NamesScriptClasses})
        for (size_t i = 0; i < files.size(); ++i)
            if (lends(files[i]))
                return i;
    return files.size();
}

// The shared-assets file a scene load reads its preload list from: build
// index i + 1, the level file "level<i>", goes with "sharedassets<i + 1>.assets";
// empty for a file that is no level file (a number too long to be a build
// index included).
std::string SharedAssetsNameOfLevel(const std::string& levelName)
{
    const std::string prefix = "level";
    const size_t kMostDigits = 9;
    if (levelName.size() <= prefix.size() || levelName.size() > prefix.size() + kMostDigits ||
        levelName.compare(0, prefix.size(), prefix) != 0 ||
        !std::all_of(levelName.begin() + prefix.size(), levelName.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "";
    return "sharedassets" + std::to_string(std::stoll(levelName.substr(prefix.size())) + 1) + ".assets";
}

// A level file's behaviours whose MonoScripts live in an earlier file need
// those scripts read (with their classes) before the behaviours are: the
// scene loader reads the level's preload list first. The list names the
// scripts the level's objects use, through the level's own reference to
// that file; a shared-assets file the description gives itself is kept.
bool BuildLevelPreloadList(const DescribedFile& level, const std::vector<DescribedFile>& files,
                           BuiltFiles& built, const DataBuildContext& context, std::string& error)
{
    const std::string name = SharedAssetsNameOfLevel(level.name);
    if (name.empty() || level.scriptTypes.empty() ||
        std::any_of(files.begin(), files.end(), [&](const DescribedFile& file) { return file.name == name; }))
        return true;
    std::ostringstream text;
    text << "file " << name << "\n";
    for (const FileIdentifier& external : level.externals)
    {
        text << "external \"";
        for (char c : external.pathName)
            text << (c == '"' || c == '\\' ? "\\" : "") << c;
        text << "\"\n";
    }
    text << "object 1 150 PreloadData\n  PPtr<Object>[] m_Assets";
    for (const SerializedScriptType& script : level.scriptTypes)
        if (script.fileIndex > 0)  // the scripts of other files; the level's own load with it
            text << " " << script.fileIndex << " " << script.localIdentifier;
    text << "\nend\n";
    DataDescription preload;
    std::vector<UInt8> bytes;
    if (!ParseDataDescription(text.str(), preload, error) || !BuildDescribedFile(preload.files.front(), bytes, error, context))
        return false;
    built.emplace_back(name, std::move(bytes));
    return true;
}
} // namespace

bool BuildDataFolder(const DataDescription& description, const std::string& folder, std::string& error,
                     const DataBuildContext& context)
{
    for (const DescribedFile& described : description.files)
        if (context.warnings)
            NoteHierarchyCycles(described, *context.warnings);
    if (context.warnings)
    {
        NoteScenesWithoutLevelFiles(description.files, *context.warnings);
        NoteUnknownAxisKeys(description.files, *context.warnings);
    }
    const size_t lender = ScriptClassLender(description.files);
    std::string scriptsFile;
    std::vector<ScriptClass> scriptClasses;
    EngineScriptClasses engineClasses;
    BuiltinObjectsOnce builtins;
    BuiltFiles built;
    for (size_t i = 0; i < description.files.size(); ++i)
    {
        const DescribedFile& described = description.files[i];
        // A file with scripts lines, the lender and mainData keep their
        // MonoScripts themselves.
        DescribedFile withScripts;
        std::vector<ScriptClass> classes;
        if (!described.scripts.empty() || i == lender || described.name == "mainData")
        {
            withScripts = described;
            if (!BuildDescribedScripts(withScripts, NamedScriptClasses(description.files, i, i == lender), folder,
                                       context, engineClasses, classes, error))
                return false;
            if (i == lender)
                scriptsFile = described.name, scriptClasses = classes;
        }
        else if (NamesScriptClasses(described) && !scriptsFile.empty())
        {
            withScripts = described;
            if (!ResolveEarlierScriptClasses(withScripts, scriptsFile, scriptClasses, error) ||
                !BuildLevelPreloadList(withScripts, description.files, built, context, error))
                return false;
        }
        const DescribedFile& file = withScripts.name.empty() ? described : withScripts;
        std::vector<UInt8> bytes, resource;
        if (!BuildDescribedFile(file, bytes, error, context, &resource))
            return false;
        if (context.warnings)
        {
            NoteUnresolvedReferences(file, bytes, context.findEngineClass, builtins.Objects(context), *context.warnings);
            // The classes the file's stored calls may target: its own
            // scripts' (or the earlier file's it names) and the engine's.
            std::vector<const ScriptClass*> callable;
            for (const std::vector<ScriptClass>* listed : {&classes, &scriptClasses, &engineClasses.classes})
                for (const ScriptClass& script : *listed)
                    callable.push_back(&script);
            NoteUnusableStoredCalls(file, callable, *context.warnings);
        }
        built.emplace_back(file.name, std::move(bytes));
        if (!resource.empty())
            built.emplace_back(ResourceFileName(file.name), std::move(resource));
    }
    return WriteBuiltFiles(folder, built, error);
}

std::vector<std::vector<UInt8>> MakeFuzzSeedFiles()
{
    static const char* const kSeedObjects =
        "object 1 1001 Probe\n"
        "  bool flag 1\n"
        "  align\n"
        "  int count 7\n"
        "  float ratio 0.5\n"
        "  string m_Name \"seed\"\n"
        "  int[] values 1 2 3\n"
        "  string[] tags a bc \"\"\n"
        "end\n"
        "object 2 114 MonoBehaviour script 0\n"
        "  UInt8 m_Enabled 1\n"
        "  align\n"
        "  PPtr<MonoScript> m_Script 1 12000\n"
        "end\n"
        "script 1 12000\n"
        "external \"library/kyvex default resources\" guid 0 0 14 0\n";
    // A mixer: two groups, a send into a Duck Volume, two snapshots, an exposed name.
    static const char* const kMixerSeedObjects =
        "struct GroupConstant\n  int parentConstantIndex -1\n  UInt32 volumeIndex 0\n  UInt32 pitchIndex 0\n"
        "  bool mute 0\n  bool solo 0\n  bool bypassEffects 0\n  align\nend\n"
        "struct GUID\n  UInt32 data[0] 0\n  UInt32 data[1] 0\n  UInt32 data[2] 0\n  UInt32 data[3] 0\nend\n"
        "struct EffectConstant\n  int type -1\n  UInt32 groupConstantIndex 0\n  UInt32 sendTargetEffectIndex 0\n"
        "  UInt32 wetMixLevelIndex 0\n  UInt32 prevEffectIndex 0\n  bool bypass 0\n  align\n"
        "  UInt32[] parameterIndices\nend\n"
        "struct SnapshotConstant\n  UInt32 nameHash 0\n  float[] values\n  UInt32[] transitionTypes\n"
        "  UInt32[] transitionIndices\nend\n"
        "struct AudioMixerConstant\n  GroupConstant[] groups\n  GUID[] groupGUIDs\n  EffectConstant[] effects\n"
        "  GUID[] effectGUIDs\n  UInt32 numSideChainBuffers 0\n  SnapshotConstant[] snapshots\n"
        "  GUID[] snapshotGUIDs\n  char[] groupNameBuffer\n  align\n  char[] snapshotNameBuffer\n  align\n"
        "  char[] pluginEffectNameBuffer\n  align\n  UInt32[] exposedParameterNames\n"
        "  UInt32[] exposedParameterIndices\nend\n"
        "object 3 240 AudioMixer\n"
        "  string m_Name \"Mixer\"\n"
        "  PPtr<AudioMixerGroup> m_OutputGroup 0 0\n"
        "  PPtr<AudioMixerGroup> m_MasterGroup 0 0\n"
        "  PPtr<AudioMixerSnapshot>[] m_Snapshots\n"
        "  PPtr<AudioMixerSnapshot> m_StartSnapshot 0 0\n"
        "  float m_SuspendThreshold -80\n"
        "  bool m_EnableSuspend 1\n"
        "  align\n"
        "  AudioMixerConstant m_MixerConstant [ { -1 0 1 0 0 0 } { 0 2 3 1 0 0 } ] [ { 1 0 0 1 } { 1 1 0 1 } ] "
        "[ { -3 1 1 4 0xFFFFFFFF 0 [ ] } { -5 0 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF 0 [ 5 5 ] } ] "
        "[ { 2 0 0 1 } { 2 1 0 1 } ] 1 "
        "[ { 1 [ 0 1 0 1 0 -10 ] [ 4 ] [ 2 ] } { 2 [ 0 1 -80 1 0 -10 ] [ ] [ ] } ] [ { 3 0 0 1 } { 3 1 0 1 } ] "
        "[ 77 0 65 0 ] [ 83 0 81 0 ] [ ] [ 7 ] [ 2 ]\n"
        "end\n";
    std::vector<std::vector<UInt8>> seeds;
    for (const char* header : {"file a version 15", "file a version 14 big-endian", "file a version 13 no-type-trees",
                               "file a version 11", "file a version 10", "file a version 9 big-endian", "file a version 8"})
    {
        DataDescription description;
        std::string error;
        if (!ParseDataDescription(std::string(header) + "\n" + kSeedObjects, description, error))
            continue;
        std::vector<UInt8> bytes;
        if (BuildDescribedFile(description.files[0], bytes, error))
            seeds.push_back(bytes);
    }
    for (const char* header : {"file a version 15", "file a version 14 big-endian"})
    {
        DataDescription description;
        std::string error;
        std::vector<UInt8> bytes;
        if (ParseDataDescription(std::string(header) + "\n" + kMixerSeedObjects, description, error) &&
            BuildDescribedFile(description.files[0], bytes, error))
            seeds.push_back(bytes);
    }
    for (std::vector<UInt8>& mesh : MakeMeshSeedFiles())
        seeds.push_back(std::move(mesh));
    return seeds;
}
