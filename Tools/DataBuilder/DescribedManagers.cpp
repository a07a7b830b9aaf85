/*
 * Makes the global managers of a file in two stages. While the description is read,
 * ParseManagersStatement appends six objects flagged managerDefault and claims their IDs.
 * DescribeManagerDefaults needs the finished file: it reads the built-in resource file, composes a
 * ScriptMapper and a ResourceManager as description text and runs that through the ordinary
 * parser. The flag ties the stages together, as it shows that the line was given and tells its
 * objects from those the file describes itself.
 */
#include "Tools/DataBuilder/DescribedManagers.h"

#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/ShaderReferences.h"
#include "Tools/DataBuilder/ShaderSourceText.h"
#include "Tools/DataBuilder/SourceFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
const UInt16 kScriptMapperClassID = 94;
const UInt16 kResourceManagerClassID = 147;
const UInt16 kShaderClassID = 48;

// The graphics APIs a project tries, in order: OpenGL ES 3, then 2.
const char* const kGraphicsAPIs[] = {"11", "8"};

// The quality level a project's player starts at: "Good" (3 of the six
// default levels), a standalone project's default. The two above it force
// 9x anisotropic filtering on every filtered texture and draw into a
// multisampled surface, which a software rasteriser cannot keep at an
// interactive frame rate (a landscape drops from over a hundred frames a
// second to about four).
const int kStartingQualityLevel = 3;

// A built-in shader's stored name and text, read by field name.
struct StoredShaderText
{
    std::string name, script;
    static const char* GetTypeString() { return "Shader"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(script, "m_Script");
    }
};

// ParseManagersLine flags each object it appends, so finding one flagged object is enough.
bool HasManagersLine(const DescribedFile& file)
{
    return std::any_of(file.objects.begin(), file.objects.end(),
                       [](const DescribedObject& object) { return object.managerDefault; });
}

// Flagged objects are skipped, as otherwise a manager made by the line would count as its own
// replacement.
bool DescribesClass(const DescribedFile& file, UInt16 classID)
{
    return std::any_of(file.objects.begin(), file.objects.end(), [&](const DescribedObject& object) {
        return object.classID == classID && !object.managerDefault;
    });
}

// The built-in resource file's shaders by their shader names, and the local
// IDs and classes of everything in it.
struct BuiltinFileContents
{
    std::vector<std::pair<SInt64, std::string>> shaders;
    std::vector<std::pair<SInt64, int>> objects;
};

// Lists every object by ID and class, and in addition the shaders whose text yields a name. A
// shader without a name is therefore missing from shaders but still present in objects.
bool ReadBuiltinFile(const std::string& path, BuiltinFileContents& contents, std::string& error)
{
    std::vector<char> read;
    ReadSourceFile(path, read);
    std::vector<UInt8> bytes(read.begin(), read.end());
    SerializedFile* file = new SerializedFile();
    // The test for empty bytes comes first, so no reader is made over nothing and an empty result
    // is reported like a file that fails to open.
    const bool opened = !bytes.empty() &&
                        file->OpenForReading(std::make_unique<OwningMemoryCacheReader>(bytes), 0) == kSerializedFileOpened;
    if (opened)
        for (const SerializedObjectEntry& entry : file->GetObjects())
        {
            contents.objects.push_back({entry.localIdentifier, entry.classID});
            if (entry.classID != kShaderClassID)
                continue;
            StoredShaderText text;
            // The target writes into text, so the shader's source is there to be searched for its
            // name once ReadObjectData returns.
            TransferTargetFor<StoredShaderText> target(text, kShaderClassID, "Shader");
            file->ReadObjectData(entry.localIdentifier, 0, false, nullptr, nullptr, target);
            const std::string name = ShaderNameOf(text.script);
            if (!name.empty())
                contents.shaders.push_back({entry.localIdentifier, name});
        }
    // Released on both outcomes, and not before the loop is done, because the loop reads object
    // data through the file.
    file->Release();
    if (!opened)
        error = "the built-in resource file '" + path + "' cannot be read (the managers line's ScriptMapper and "
                "ResourceManager list what it holds)";
    return opened;
}

// "builtin/<name, lower case, without its extension>".
std::string ResourcePath(const std::string& name)
{
    // Cuts at the last dot, so Arial.ttf becomes builtin/arial and a.b.png becomes builtin/a.b.
    // Without a dot, rfind gives npos and substr keeps the whole name.
    std::string path = "builtin/" + name.substr(0, name.rfind('.'));
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return path;
}

// The ResourceManager's entries: the table's fonts, then materials, then
// textures that the file holds, by path.
std::vector<std::pair<std::string, SInt64>> ResourceEntries(const std::vector<BuiltinResourceEntry>& table,
                                                            const BuiltinFileContents& contents)
{
    const int kinds[] = {128, 21, 28};  // Font, Material, Texture2D: the order of entries under one path
    std::vector<std::pair<std::string, SInt64>> entries;
    // The kind is the outer loop, so all fonts are listed before any material. A row counts only
    // if the file holds its ID with the same class.
    for (int kind : kinds)
        for (const BuiltinResourceEntry& row : table)
            if (row.classID == kind &&
                std::find(contents.objects.begin(), contents.objects.end(),
                          std::pair<SInt64, int>(row.localIdentifier, kind)) != contents.objects.end())
                entries.push_back({ResourcePath(row.name), row.localIdentifier});
    // The sort has to be stable: entries that share a path keep the order of kinds, so a font
    // named arial stays ahead of the material and texture of that name.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

// The file's shader lines by the names their texts give them, so that
// scripts find them with Shader.Find as they find the built-in ones; a text
// that cannot be read is left out (its line's error comes when the shaders
// are written).
std::vector<std::pair<SInt64, std::string>> OwnShaderNames(const DescribedFile& file, const DataBuildContext& context)
{
    std::vector<std::pair<SInt64, std::string>> names;
    for (const DescribedShader& shader : file.shaders)
    {
        std::string text, problem;
        if (!ReadShaderText((std::filesystem::path(context.descriptionFolder) / shader.path).string(), text, problem))
            continue;
        if (std::string name = ShaderNameOf(text); !name.empty())
            names.push_back({shader.localIdentifier, std::move(name)});
    }
    return names;
}

// Objects are checked besides the claimed IDs, as ParseManagersLine appends objects without
// claiming theirs. The result is 0 when there are neither.
SInt64 HighestLocalID(const DescribedFile& file)
{
    SInt64 highest = file.localIdentifiers.empty() ? 0 : *file.localIdentifiers.rbegin();
    for (const DescribedObject& object : file.objects)
        highest = std::max(highest, object.localIdentifier);
    return highest;
}
} // namespace

// The extern declaration in the header gives this constant external linkage, which a
// namespace-scope const would otherwise lack. Lookups compare the path exactly, so added
// references have to use this same text.
const char* const kBuiltinResourcesPath = "library/kyvex default resources";

// On failure the caller's list is left as it was; on success its former content is replaced.
bool ReadBuiltinShaderNames(const std::string& path, std::vector<std::pair<SInt64, std::string>>& shaders,
                            std::string& error)
{
    BuiltinFileContents contents;
    if (!ReadBuiltinFile(path, contents, error))
        return false;
    shaders = std::move(contents.shaders);
    return true;
}

bool ReadBuiltinObjects(const std::string& path, std::map<SInt64, int>& objects, std::string& error)
{
    BuiltinFileContents contents;
    if (!ReadBuiltinFile(path, contents, error))
        return false;
    // If an ID occurred twice, the map would keep its first entry.
    objects = std::map<SInt64, int>(contents.objects.begin(), contents.objects.end());
    return true;
}

// Adds 1 to the position, which frees 0 to mean not found: a match in the second entry gives 2.
SInt32 BuiltinResourcesFileID(const std::vector<FileIdentifier>& externals)
{
    const auto external = std::find_if(externals.begin(), externals.end(),
                                       [](const FileIdentifier& named) { return named.pathName == kBuiltinResourcesPath; });
    return external == externals.end() ? 0 : SInt32(external - externals.begin()) + 1;
}

bool ParseManagersLine(const std::vector<std::string>& arguments, DescribedFile& file, std::string& error)
{
    SInt64 first = 0;
    // The limit of 2^62 keeps the five IDs after the first from overflowing.
    if (arguments.size() != 1 || !ParseValue(arguments[0], first) || first < 1 || first > (SInt64(1) << 62))
    {
        error = "managers needs: the first of six local IDs";
        return false;
    }
    // The order of rows fixes the IDs: with a first ID of 10, PlayerSettings gets 10 and
    // RuntimeInitializeOnLoadManager 15. ParseManagersStatement counts on six rows, so its numbers
    // have to change along with this table.
    static const struct
    {
        UInt16 classID;
        const char* name;
        SInt16 version;
    } kManagers[] = {{129, "PlayerSettings", 7}, {13, "InputManager", 2},   {30, "GraphicsSettings", 4},
                     {47, "QualitySettings", 5}, {141, "BuildSettings", 2}, {300, "RuntimeInitializeOnLoadManager", 1}};
    for (const auto& manager : kManagers)
    {
        DescribedObject object;
        object.localIdentifier = first++;
        object.classID = manager.classID;
        object.className = manager.name;
        object.version = manager.version;
        object.versionGiven = true;
        object.managerDefault = true;
        if (manager.classID == 141)
        {
            object.fields.push_back(DescribedField{"int[]", "m_GraphicsAPIs", {std::begin(kGraphicsAPIs), std::end(kGraphicsAPIs)}});
            // The data's engine version: content older than focus messages
            // (the engine's default version) never hears OnApplicationFocus.
            object.fields.push_back(DescribedField{"string", "m_Version", {file.options.engineVersion}});
        }
        if (manager.classID == 47)
            object.fields.push_back(DescribedField{"int", "m_CurrentQuality", {std::to_string(kStartingQualityLevel)}, 0x800});
        file.objects.push_back(object);
    }
    return true;
}

// A file that describes its own object of class 47 replaces the line's QualitySettings and leaves
// the other five in force. The replaced object stays in the file's list, so code that goes through
// the list has to ask here.
bool IsReplacedManagerDefault(const DescribedFile& file, const DescribedObject& object)
{
    return object.managerDefault && DescribesClass(file, object.classID);
}

bool DescribeManagerDefaults(const DescribedFile& file, const DataBuildContext& context,
                             std::vector<DescribedObject>& made, std::vector<FileIdentifier>& externals,
                             std::string& error)
{
    // Each of the two managers is decided on its own, so a file may describe one and still get the
    // other. When neither is wanted, or there is no managers line or built-in file, the call
    // succeeds and appends nothing.
    const bool mapper = !DescribesClass(file, kScriptMapperClassID);
    const bool resources = !DescribesClass(file, kResourceManagerClassID);
    if (!HasManagersLine(file) || context.builtinResourcesFile.empty() || !(mapper || resources))
        return true;
    BuiltinFileContents contents;
    if (!ReadBuiltinFile(context.builtinResourcesFile, contents, error))
        return false;
    // Done after the built-in file was read, so a failed read leaves externals unchanged, and
    // before the file ID is looked up, which would otherwise be 0 and point into this file.
    if (BuiltinResourcesFileID(externals) == 0)
    {
        FileIdentifier added{};
        added.pathName = kBuiltinResourcesPath;
        externals.push_back(added);
    }
    const std::string fileID = std::to_string(BuiltinResourcesFileID(externals));
    // The ID is raised just for a manager that is made: after a highest ID of 20 the mapper gets
    // 21 and the ResourceManager 22, or 21 if it is made alone.
    SInt64 id = HighestLocalID(file);
    std::string text = "struct ShaderNamePair type pair\n  PPtr<Shader> first 0 0\n  string second \"\"\nend\n"
                       "struct NameToObjectMap\n  ShaderNamePair{} m_ObjectToName\nend\n"
                       "struct ResourceEntry type pair\n  string first \"\"\n  PPtr<Object> second 0 0\nend\n"
                       "file managers\n";
    if (mapper)
    {
        text += "object " + std::to_string(++id) + " 94 ScriptMapper\n  NameToObjectMap m_Shaders [";
        // Each entry is a reference, as file ID and local ID, followed by the name: file 1, ID 7
        // and UI/Default give { 1 7 "UI/Default" }. The file's own shaders follow with file ID 0.
        for (const auto& [localID, name] : contents.shaders)
            text += " { " + fileID + " " + std::to_string(localID) + " \"" + name + "\" }";
        for (const auto& [localID, name] : OwnShaderNames(file, context))
            text += " { 0 " + std::to_string(localID) + " \"" + name + "\" }";
        text += " ]\nend\n";
    }
    if (resources)
    {
        text += "object " + std::to_string(++id) + " 147 ResourceManager\n  ResourceEntry{} m_Container";
        // Here the key is the path, so the string comes before the two numbers of the reference.
        for (const auto& [path, localID] : ResourceEntries(context.builtinResourceTable, contents))
            text += " { \"" + path + "\" " + fileID + " " + std::to_string(localID) + " }";
        text += "\nend\n";
    }
    DataDescription parsed;
    if (!ParseDataDescription(text, parsed, error))
        return false;
    for (DescribedObject& object : parsed.files[0].objects)
        made.push_back(std::move(object));
    return true;
}

bool ParseManagersStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error)
{
    if (!ParseManagersLine(tokens.Arguments(), file, error))
        return false;
    // The parser has just appended its six managers, so they start six from the end. They stay in
    // the list even if a claim below fails.
    const size_t managers = file.objects.size() - 6;
    for (size_t i = managers; i < file.objects.size(); ++i)
    {
        file.objects[i].line = line;
        const SInt64 id = file.objects[i].localIdentifier;
        if (!ClaimLocalID(id, file, error))
        {
            // An earlier line has one of the six IDs: name it, as the line
            // that moves is that one or this one's first ID.
            std::string earlier = "an earlier line";
            // Searches just the objects before the managers, so a manager is not named as its own
            // rival. IDs held by something other than an object, such as a mesh, keep the general
            // wording.
            for (size_t j = 0; j < managers; ++j)
                if (file.objects[j].localIdentifier == id)
                    earlier = "the object of line " + std::to_string(file.objects[j].line);
            const SInt64 first = file.objects[managers].localIdentifier;
            error = "local ID " + std::to_string(id) + " is used twice in file '" + file.name +
                    "': the managers line's " + file.objects[i].className + " (it takes local IDs " +
                    std::to_string(first) + " to " + std::to_string(first + 5) + ") and " + earlier +
                    ": give the managers line another first ID or that line an ID outside them";
            return false;
        }
    }
    return true;
}
