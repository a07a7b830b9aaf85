#include "Tools/DataBuilder/DataDescription.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Tools/DataBuilder/DescribedAnimation.h"
#include "Tools/DataBuilder/DescribedClassCheck.h"
#include "Tools/DataBuilder/DescribedManagers.h"
#include "Tools/DataBuilder/DescribedOcclusion.h"
#include "Tools/DataBuilder/DescribedPackage.h"
#include "Tools/DataBuilder/DescribedScripts.h"
#include "Tools/DataBuilder/DescribedValues.h"
#include "Tools/DataBuilder/Meshes/MeshFixtures.h"
#include "Tools/DataBuilder/Meshes/ProceduralMeshes.h"
#include "Tools/DataBuilder/Pixels/PixelPatterns.h"
#include "Tools/DataBuilder/ShaderSourceText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

const std::vector<DescribedField>& DescribedRecordFields(const DescribedField& field)
{
    return field.fields.empty() && field.record ? field.record->fields : field.fields;
}

namespace
{
// ---- values -----------------------------------------------------------------

// A reference written as its stored pair, typed by the field's "PPtr<...>".
struct DescribedPPtr
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
};
}

template<>
struct SerializeTraits<DescribedPPtr>
{
    static const char* GetTypeString() { return "PPtr<Object>"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(DescribedPPtr& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(data.pathID, "m_PathID", kHideInEditorMask);
    }
};

namespace
{
bool IsReferenceType(const std::string& type) { return type.rfind("PPtr<", 0) == 0 && type.back() == '>'; }

// Calls visit with a value of the basic type named type; false for other names.
template<class Visit>
bool WithBasicType(const std::string& type, Visit&& visit)
{
    if (type == "bool") visit(bool());
    else if (type == "SInt8") visit(SInt8());
    else if (type == "char") visit(char());
    else if (type == "UInt8") visit(UInt8());
    else if (type == "SInt16") visit(SInt16());
    else if (type == "UInt16") visit(UInt16());
    else if (type == "int" || type == "SInt32") visit(SInt32());
    else if (type == "UInt32") visit(UInt32());
    else if (type == "SInt64") visit(SInt64());
    else if (type == "UInt64") visit(UInt64());
    else if (type == "float") visit(float());
    else if (type == "double") visit(double());
    else return false;
    return true;
}

bool IsBasicTypeName(const std::string& type)
{
    return WithBasicType(type, [](auto) {});
}

// "set<T>": an array of records or references stored as a "set".
bool IsSetType(const std::string& type)
{
    return type.size() > 5 && type.compare(0, 4, "set<") == 0 && type.back() == '>';
}

// "T[]" is an array of T (a "vector"), "T{}" a map whose entries are records
// T (a "map"), "set<T>" a set of T; anything else a single T.
std::string ElementType(const std::string& type, bool& isArray)
{
    if (IsSetType(type))
    {
        isArray = true;
        return type.substr(4, type.size() - 5);
    }
    isArray = type.size() > 2 && (type.compare(type.size() - 2, 2, "[]") == 0 || type.compare(type.size() - 2, 2, "{}") == 0);
    return isArray ? type.substr(0, type.size() - 2) : type;
}

bool IsMapType(const std::string& type) { return type.size() > 2 && type.compare(type.size() - 2, 2, "{}") == 0; }

// The type name of an array of records or references.
const char* ContainerTypeName(const std::string& type)
{
    return IsMapType(type) ? "map" : IsSetType(type) ? "set" : "vector";
}

// The type name a field's element has in type trees: a record's stored type name, else the element's own.
const char* StoredElementType(const DescribedField& field, const std::string& element)
{
    return field.record ? field.record->typeName.c_str() : element.c_str();
}

DescribedPPtr ReferenceAt(const std::vector<std::string>& values, size_t index)
{
    DescribedPPtr reference;
    ParseValue(values[index], reference.fileID);
    ParseValue(values[index + 1], reference.pathID);
    return reference;
}

// Checks a field's type and values; the transfer below then parses them without failing.
bool ValidateField(const DescribedField& field, std::string& error)
{
    if (field.type == "align")
        return true;
    if (field.record)
    {
        for (const DescribedField& child : field.fields)
            if (!ValidateField(child, error))
                return false;
        return true;
    }
    bool isArray;
    std::string element = ElementType(field.type, isArray);
    const bool reference = IsReferenceType(element);
    if (IsMapType(field.type))
    {
        error = "field '" + field.name + "': a map holds records of a declared struct";
        return false;
    }
    if (!reference && element != "string" && !IsBasicTypeName(element))
    {
        error = "field '" + field.name + "' has the unknown type " + field.type;
        return false;
    }
    if (IsSetType(field.type) && !reference)
    {
        error = "field '" + field.name + "': a set holds records or references";
        return false;
    }
    const size_t valuesPerElement = reference ? 2 : 1;
    if (isArray ? field.values.size() % valuesPerElement != 0 : field.values.size() != valuesPerElement)
    {
        error = "field '" + field.name + "' of type " + field.type + " has the wrong number of values";
        return false;
    }
    if (element == "string")
        return true;
    if (isArray && element == "bool")
    {
        error = "field '" + field.name + "': write a bool array as UInt8[]";
        return false;
    }
    if (reference)
    {
        SInt32 fileID;
        SInt64 pathID;
        for (size_t i = 0; i < field.values.size(); i += 2)
            if (!ParseValue(field.values[i], fileID) || !ParseValue(field.values[i + 1], pathID))
            {
                error = "field '" + field.name + "': a reference is two numbers, file ID and path ID";
                return false;
            }
        return true;
    }
    bool valid = true;
    WithBasicType(element, [&](auto value) {
        for (const std::string& text : field.values)
            valid = valid && ParseValue(text, value);
    });
    if (!valid)
        error = "field '" + field.name + "' has a value that is not a " + element;
    return valid;
}

template<class TransferFunction>
void TransferField(TransferFunction& transfer, const DescribedField& field);

// A described record as a value with a transfer routine: its version, then its fields.
struct RecordValue
{
    const DescribedField* field;
    static const char* GetTypeString() { return "record"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(field->record->version);
        for (const DescribedField& child : DescribedRecordFields(*field))
            TransferField(transfer, child);
    }
};

// An array whose elements are records or references: a "vector" like any
// container, but its element type name comes from the description.
struct ElementArrayValue
{
    const DescribedField* field;
};

template<class TransferFunction>
struct IsStreamWrite : std::false_type
{
};
template<bool kSwap>
struct IsStreamWrite<StreamWriteTransferT<kSwap>> : std::true_type
{
};
}

template<>
struct SerializeTraits<ElementArrayValue>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAlignAfterTransfer = false;
    static constexpr bool kMightContainPPtr = true;

    // The builder only builds type trees and writes; reading a description back is never asked for.
    template<class TransferFunction>
    static void Transfer(ElementArrayValue& data, TransferFunction& transfer)
    {
        const DescribedField& array = *data.field;
        bool isArray;
        const std::string element = ElementType(array.type, isArray);
        if constexpr (std::is_same<TransferFunction, TypeTreeBuilder>::value)
        {
            // As for every container, one element of defaults describes the layout.
            SInt32 size = 0;
            transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
            if (array.record)
            {
                DescribedField prototype{element, "data", {}, 0, array.record, {}};
                RecordValue value{&prototype};
                transfer.TransferWithTypeString(value, "data", array.record->typeName.c_str());
            }
            else
            {
                DescribedPPtr reference;
                transfer.TransferWithTypeString(reference, "data", element.c_str());
            }
            transfer.EndArrayTransfer();
        }
        else if constexpr (IsStreamWrite<TransferFunction>::value)
        {
            SInt32 count = static_cast<SInt32>(array.record ? array.fields.size() : array.values.size() / 2);
            transfer.TransferBasicData(count);
            for (const DescribedField& item : array.fields)
            {
                RecordValue value{&item};
                transfer.Transfer(value, "data");
            }
            for (size_t i = 0; !array.record && i < array.values.size(); i += 2)
            {
                DescribedPPtr reference = ReferenceAt(array.values, i);
                transfer.Transfer(reference, "data");
            }
        }
    }
};

namespace
{
template<class TransferFunction>
void TransferField(TransferFunction& transfer, const DescribedField& field)
{
    if (field.type == "align")
    {
        transfer.Align();
        return;
    }
    bool isArray;
    std::string element = ElementType(field.type, isArray);
    const char* name = field.name.c_str();
    if (isArray && (field.record || IsReferenceType(element)))
    {
        ElementArrayValue value{&field};
        transfer.TransferWithTypeString(value, name, ContainerTypeName(field.type), field.metaFlags);
        return;
    }
    if (field.record)
    {
        RecordValue value{&field};
        transfer.TransferWithTypeString(value, name, StoredElementType(field, element), field.metaFlags);
        return;
    }
    if (element == "string")
    {
        if (isArray)
        {
            std::vector<std::string> values = field.values;
            transfer.Transfer(values, name, field.metaFlags);
        }
        else
        {
            std::string value = field.values[0];
            transfer.Transfer(value, name, field.metaFlags);
        }
        return;
    }
    if (IsReferenceType(element))
    {
        DescribedPPtr reference = ReferenceAt(field.values, 0);
        transfer.TransferWithTypeString(reference, name, field.type.c_str(), field.metaFlags);
        return;
    }
    WithBasicType(element, [&](auto value) {
        typedef decltype(value) T;
        if constexpr (std::is_same<T, bool>::value)
        {
            ParseValue(field.values[0], value); // bool arrays are refused when parsed
            transfer.Transfer(value, name, field.metaFlags);
        }
        else if (isArray)
        {
            std::vector<T> values(field.values.size());
            for (size_t i = 0; i < values.size(); ++i)
                ParseValue(field.values[i], values[i]);
            transfer.Transfer(values, name, field.metaFlags);
        }
        else
        {
            ParseValue(field.values[0], value);
            transfer.Transfer(value, name, field.metaFlags);
        }
    });
}

// A described object as a value with a transfer routine.
struct DescribedValue
{
    const DescribedObject* object;
    static const char* GetTypeString() { return "Object"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(object->version);
        for (const DescribedField& field : object->fields)
            TransferField(transfer, field);
    }
};

// ---- tokens -----------------------------------------------------------------

// One line's tokens; quoted[i] tells a quoted text ("{" is a string, { a mark).
struct Tokens
{
    std::vector<std::string> text;
    std::vector<bool> quoted;
    size_t size() const { return text.size(); }
    // A bare \ at the end of a line continues the statement on the next line.
    bool Continues() const { return !text.empty() && !quoted.back() && text.back() == "\\"; }
    void DropLast()
    {
        text.pop_back();
        quoted.pop_back();
    }
    bool empty() const { return text.empty(); }
    const std::string& operator[](size_t i) const { return text[i]; }
};

// Appends line's tokens to tokens.
bool Tokenize(const std::string& line, Tokens& tokens, std::string& error)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (std::isspace(static_cast<unsigned char>(line[i])))
        {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        std::string token;
        const bool quoted = line[i] == '"';
        if (quoted)
        {
            ++i;
            bool closed = false;
            while (i < line.size())
            {
                char c = line[i++];
                if (c == '"')
                {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size())
                {
                    char escaped = line[i++];
                    c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == '0' ? '\0' : escaped;
                }
                token += c;
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
        }
        else
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                token += line[i++];
        tokens.text.push_back(token);
        tokens.quoted.push_back(quoted);
    }
    return true;
}

// `UInt8[] <name> package <package>`: the declared package's bytes stand
// for the values (a trailing "flags <n>" stays).
bool ExpandPackageValues(Tokens& tokens, const std::map<std::string, std::vector<UInt8>>& packages,
                         std::string& error)
{
    if (tokens.size() < 4 || tokens[0] != "UInt8[]" || tokens[2] != "package" || tokens.quoted[2])
        return true;
    const auto found = packages.find(tokens[3]);
    if (found == packages.end())
    {
        error = "package '" + tokens[3] + "' is not declared before this line";
        return false;
    }
    Tokens expanded;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (i == 2)
            for (UInt8 byte : found->second)
            {
                expanded.text.push_back(std::to_string(byte));
                expanded.quoted.push_back(false);
            }
        if (i == 2 || i == 3)
            continue;
        expanded.text.push_back(tokens[i]);
        expanded.quoted.push_back(tokens.quoted[i]);
    }
    tokens = std::move(expanded);
    return true;
}

// `PPtr<MonoScript> <name> [flags <n>]` without values, in an object that
// names its script class: the reference to that class's MonoScript, filled
// in when the file's scripts are built (a placeholder until then).
void MarkScriptReference(Tokens& tokens, DescribedObject& object)
{
    const bool bare = tokens.size() == 2 || (tokens.size() == 4 && tokens[2] == "flags" && !tokens.quoted[2]);
    if (object.scriptClass.empty() || !bare || tokens[0] != "PPtr<MonoScript>")
        return;
    tokens.text.insert(tokens.text.begin() + 2, {"0", "0"});
    tokens.quoted.insert(tokens.quoted.begin() + 2, {false, false});
    object.scriptFields.push_back(object.fields.size());
}

// A layout version as type trees keep it.
bool ParseVersion(const std::string& text, SInt16& version, std::string& error)
{
    if (ParseValue(text, version) && version >= 1)
        return true;
    error = "version '" + text + "' is out of range 1..32767";
    return false;
}

bool ParseFileLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    if (tokens.size() < 2)
    {
        error = "file needs a name";
        return false;
    }
    file.name = tokens[1];
    if (file.name.empty() || file.name.find_first_of(std::string("/\0", 2)) != std::string::npos ||
        file.name == "." || file.name == "..")
    {
        error = "a file name is one plain name inside the output folder";
        return false;
    }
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

bool ParseExternalLine(const Tokens& tokens, DescribedFile& file, std::string& error)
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

// A C# class name, bare or with its namespace ("Rotator", "Samples.Rotator").
bool IsScriptClassName(const std::string& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || name.front() == '.' || name.back() == '.')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; });
}

// A pkg-config package name: letters, digits and "_.+-", not starting with "-"
// (it goes to the compiler as an option's value).
bool IsPackageName(const std::string& name)
{
    if (name.empty() || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_.+-", c) != nullptr;
    });
}

// shader <local ID> <name> <shader file> [dependencies <local ID>...]
bool ParseShaderLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedShader shader;
    bool ok = tokens.size() >= 4 && ParseValue(tokens[1], shader.localIdentifier) && !tokens[3].empty();
    if (ok && tokens.size() > 4)
        ok = tokens[4] == "dependencies" && tokens.size() > 5;
    for (size_t i = 5; ok && i < tokens.size(); ++i)
    {
        SInt64 dependency = 0;
        ok = ParseValue(tokens[i], dependency) && dependency != 0;
        shader.dependencies.push_back(dependency);
    }
    if (!ok)
    {
        error = "shader needs: local ID, name, shader file, then optionally dependencies <local ID>...";
        return false;
    }
    shader.name = tokens[2];
    shader.path = tokens[3];
    file.shaders.push_back(shader);
    return true;
}

bool ParseFontLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedFont font;
    bool ok = tokens.size() >= 4 && tokens.size() % 2 == 0 && ParseValue(tokens[1], font.localIdentifier) &&
              !tokens[3].empty();
    std::set<std::string> given;
    for (size_t i = 4; ok && i + 1 < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        ok = given.insert(option).second;
        if (option == "size")
            ok = ok && ParseValue(tokens[i + 1], font.fontSize) && font.fontSize >= 1 && font.fontSize <= 500;
        else if (option == "texture")
            ok = ok && ParseValue(tokens[i + 1], font.textureIdentifier) && font.textureIdentifier != 0;
        else if (option == "material")
            ok = ok && ParseValue(tokens[i + 1], font.materialIdentifier) && font.materialIdentifier != 0;
        else
            ok = false;
    }
    if (!ok)
    {
        error = "font needs: local ID, name, font file, then optionally size <1..500>, texture <local ID> and "
                "material <local ID>";
        return false;
    }
    font.name = tokens[2];
    font.path = tokens[3];
    file.fonts.push_back(font);
    return true;
}

// guiskin <local ID> script <MonoScript local ID> textures <first local ID> [font <local ID>]
bool ParseSkinLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedSkin skin;
    bool ok = (tokens.size() == 6 || tokens.size() == 8) && ParseValue(tokens[1], skin.localIdentifier) &&
              tokens[2] == "script" && ParseValue(tokens[3], skin.scriptIdentifier) && tokens[4] == "textures" &&
              ParseValue(tokens[5], skin.firstTextureIdentifier) && skin.firstTextureIdentifier > 0 &&
              skin.firstTextureIdentifier <= (SInt64(1) << 62);
    if (ok && tokens.size() == 8)
        ok = tokens[6] == "font" && ParseValue(tokens[7], skin.fontIdentifier) && skin.fontIdentifier != 0;
    if (!ok)
    {
        error = "guiskin needs: local ID, script <MonoScript local ID>, textures <first of " +
                std::to_string(DescribedSkin::kTextureCount) + " local IDs>, then optionally font <local ID>";
        return false;
    }
    for (size_t i = 0; i < file.scriptTypes.size() && skin.scriptTypeIndex < 0; ++i)
        if (file.scriptTypes[i].fileIndex == 0 && file.scriptTypes[i].localIdentifier == skin.scriptIdentifier)
            skin.scriptTypeIndex = SInt16(i);
    if (skin.scriptTypeIndex < 0)
    {
        error = "guiskin needs an earlier 'script 0 " + std::to_string(skin.scriptIdentifier) + "' line";
        return false;
    }
    file.skins.push_back(skin);
    return true;
}

// audio <local ID> <name> <sound file> [load-type 0|1|2] [preload on|off] [background on|off] [3d on|off]
bool ParseAudioLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedAudio audio;
    bool ok = tokens.size() >= 4 && tokens.size() % 2 == 0 && ParseValue(tokens[1], audio.localIdentifier) &&
              !tokens[3].empty();
    std::set<std::string> given;
    const auto onOff = [](const std::string& value, bool& out) {
        out = value == "on";
        return value == "on" || value == "off";
    };
    for (size_t i = 4; ok && i + 1 < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        const std::string& value = tokens[i + 1];
        ok = given.insert(option).second;
        if (option == "load-type")
            ok = ok && ParseValue(value, audio.loadType) && audio.loadType >= 0 && audio.loadType <= 2;
        else if (option == "preload")
            ok = ok && onOff(value, audio.preload);
        else if (option == "background")
            ok = ok && onOff(value, audio.background);
        else if (option == "3d")
            ok = ok && onOff(value, audio.legacy3D);
        else
            ok = false;
    }
    if (!ok)
    {
        error = "audio needs: local ID, name, sound file, then optionally load-type <0|1|2>, preload <on|off>, "
                "background <on|off> and 3d <on|off>";
        return false;
    }
    audio.name = tokens[2];
    audio.path = tokens[3];
    file.audio.push_back(audio);
    return true;
}

// One option of a texture-making line whose value is one of `words`: its
// index, or -1 with error "<line> option <option> takes a|b[, not '<value>']".
int ChoiceIndex(const std::string& line, const std::string& option, const std::string& value,
                const std::vector<std::string>& words, std::string& error)
{
    const auto found = std::find(words.begin(), words.end(), value);
    if (found != words.end())
        return int(found - words.begin());
    std::string choices;
    for (const std::string& word : words)
        choices += (choices.empty() ? "" : "|") + word;
    error = line + " option " + option + " takes " + choices + (value.empty() ? "" : ", not '" + value + "'");
    return -1;
}

bool IsSamplingOption(const std::string& option)
{
    return option == "filter" || option == "wrap" || option == "mipmaps";
}

const std::vector<std::string> kSwitches = {"off", "on"};

// filter point|bilinear|trilinear, wrap repeat|clamp or mipmaps off|on, into texture.
bool ParseSamplingOption(const std::string& line, const std::string& option, const std::string& value,
                         DescribedTexture& texture, std::string& error)
{
    static const std::vector<std::string> kFilters = {"point", "bilinear", "trilinear"};
    static const std::vector<std::string> kWraps = {"repeat", "clamp"};
    const std::vector<std::string>& words = option == "filter" ? kFilters : option == "wrap" ? kWraps : kSwitches;
    const int index = ChoiceIndex(line, option, value, words, error);
    if (index < 0)
        return false;
    if (option == "filter")
        texture.filterMode = index;
    else if (option == "wrap")
        texture.wrapMode = index;
    else
        texture.mipmaps = index == 1;
    return true;
}

// texture <local ID> <name> <file> [filter point|bilinear|trilinear] [wrap repeat|clamp] [mipmaps on|off]
bool ParseTextureLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedTexture texture;
    if (tokens.size() < 4 || !ParseValue(tokens[1], texture.localIdentifier) || tokens[3].empty())
    {
        error = "texture needs: local ID, name, image file, then optionally filter <point|bilinear|trilinear>, "
                "wrap <repeat|clamp> and mipmaps <on|off>";
        return false;
    }
    texture.name = tokens[2];
    texture.path = tokens[3];
    for (size_t i = 4; i < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        if (!IsSamplingOption(option))
        {
            error = "unknown texture option '" + option + "' (filter, wrap, mipmaps)";
            return false;
        }
        if (!ParseSamplingOption("texture", option, i + 1 < tokens.size() ? tokens[i + 1] : std::string(), texture,
                                 error))
            return false;
    }
    file.textures.push_back(texture);
    return true;
}

// `count` finite numbers of tokens from `first`, each >= minimum.
bool ParseNumbers(const Tokens& tokens, size_t first, size_t count, float minimum, float* values)
{
    if (first + count > tokens.size())
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseValue(tokens[first + i], values[i]) || !std::isfinite(values[i]) || values[i] < minimum)
            return false;
    return true;
}

// navmesh <local ID> <name> tiles <W>x<H> tileSize <S> [cell <C>] [grid <n>] [hole <x>,<z>]... [broken magic]
bool ParseNavMeshLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedNavMesh navMesh;
    if (tokens.size() < 3 || !ParseValue(tokens[1], navMesh.localIdentifier))
    {
        error = "navmesh needs: local ID, name, then tiles <W>x<H>, tileSize <S>, cell <C>, grid <n>, "
                "hole <x>,<z> and broken magic";
        return false;
    }
    navMesh.name = tokens[2];
    // "<a><separator><b>" as two integers.
    auto parsePair = [](const std::string& text, char separator, int& a, int& b) {
        const size_t at = text.find(separator);
        return at != std::string::npos && ParseValue(text.substr(0, at), a) && ParseValue(text.substr(at + 1), b);
    };
    for (size_t i = 3; i < tokens.size(); i += 2)
    {
        const std::string& option = tokens[i];
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        bool ok = true;
        if (option == "tiles")
            ok = parsePair(value, 'x', navMesh.tilesX, navMesh.tilesZ) && navMesh.tilesX > 0 &&
                 navMesh.tilesZ > 0 && navMesh.tilesX <= 64 && navMesh.tilesZ <= 64;
        else if (option == "tileSize")
            ok = ParseValue(value, navMesh.tileSize) && std::isfinite(navMesh.tileSize) && navMesh.tileSize > 0;
        else if (option == "cell")
            ok = ParseValue(value, navMesh.cellSize) && std::isfinite(navMesh.cellSize) && navMesh.cellSize > 0;
        else if (option == "grid")
            ok = ParseValue(value, navMesh.grid) && navMesh.grid > 0 && navMesh.grid <= 16;
        else if (option == "hole")
        {
            std::pair<int, int> cell;
            ok = parsePair(value, ',', cell.first, cell.second);
            navMesh.holes.push_back(cell);
        }
        else if (option == "broken")
            ok = value == "magic" && (navMesh.brokenMagic = true);
        else
        {
            error = "navmesh has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = "navmesh option " + option + " has a bad value";
            return false;
        }
    }
    file.navMeshes.push_back(navMesh);
    return true;
}

// pixels <local ID> <name> <pattern> <width> <height> [filter ...] [wrap ...] [mipmaps ...]
//        [format rgba32|alpha8] [readable on|off] [colour <r> <g> <b> <a>]... [border <texels>]
bool ParseTerrainLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedTerrain terrain;
    static const std::vector<std::string> shapes = {"flat", "ramp", "bump", "fractal"};
    if (tokens.size() < 5 || !ParseValue(tokens[1], terrain.localIdentifier) ||
        std::find(shapes.begin(), shapes.end(), tokens[3]) == shapes.end() || !ParseValue(tokens[4], terrain.size))
    {
        error = "terrain needs: local ID, name, a shape (flat, ramp, bump, fractal) and a size (16 x 2^L + 1, 33..1025), "
                "then optionally height <0..1>, scale <x y z>, bump <samples>, seed <n>, broken <kind>, "
                "layer <texture> <tile x> <tile z>, alphamap <texture>, alphamap-resolution <n>, "
                "basemap-resolution <n>, grass <texture> <render mode> <patches> <samples> <objects> and "
                "trees <prefab> <n> and tree <prototype> <x> <z> <width scale>";
        return false;
    }
    terrain.name = tokens[2];
    terrain.shape = tokens[3];
    for (size_t i = 5; i < tokens.size();)
    {
        const std::string& option = tokens[i];
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        bool ok = true;
        size_t used = 2;
        if (option == "height")
            ok = ParseValue(value, terrain.height);
        else if (option == "scale")
        {
            for (size_t c = 0; c < 3 && ok; ++c)
                ok = i + 1 + c < tokens.size() && ParseValue(tokens[i + 1 + c], terrain.scale[c]);
            used = 4;
        }
        else if (option == "bump")
            ok = ParseValue(value, terrain.bumpSize) && terrain.bumpSize > 0;
        else if (option == "seed")
            ok = ParseValue(value, terrain.seed);
        else if (option == "layer")
        {
            DescribedSplatLayer layer;
            ok = i + 3 < tokens.size() && ParseValue(value, layer.texture) &&
                 ParseValue(tokens[i + 2], layer.tileSize[0]) && ParseValue(tokens[i + 3], layer.tileSize[1]) &&
                 layer.tileSize[0] > 0.0f && layer.tileSize[1] > 0.0f;
            terrain.layers.push_back(layer);
            used = 4;
        }
        else if (option == "alphamap")
        {
            SInt64 texture = 0;
            ok = ParseValue(value, texture);
            terrain.alphamaps.push_back(texture);
        }
        else if (option == "grass")
        {
            DescribedGrassLayer grass;
            ok = i + 5 < tokens.size() && ParseValue(value, grass.texture) &&
                 ParseValue(tokens[i + 2], grass.renderMode) && ParseValue(tokens[i + 3], grass.patchCount) &&
                 ParseValue(tokens[i + 4], grass.patchSamples) && ParseValue(tokens[i + 5], grass.objects) &&
                 grass.renderMode >= 0 && grass.renderMode <= 2 && grass.patchCount > 0 && grass.patchCount <= 256 &&
                 grass.patchSamples > 0 && grass.patchSamples <= 64 && grass.objects >= 0 && grass.objects <= 255 &&
                 (terrain.grass.empty() || (terrain.grass[0].patchCount == grass.patchCount &&
                                            terrain.grass[0].patchSamples == grass.patchSamples));
            terrain.grass.push_back(grass);
            used = 6;
        }
        else if (option == "trees")
        {
            DescribedTreeGrid trees;
            ok = i + 2 < tokens.size() && ParseValue(value, trees.prefab) && ParseValue(tokens[i + 2], trees.count) &&
                 trees.count >= 0 && trees.count <= 256;
            terrain.trees.push_back(trees);
            used = 3;
        }
        else if (option == "tree")
        {
            DescribedTree tree;
            ok = i + 4 < tokens.size() && ParseValue(value, tree.prototype) && ParseValue(tokens[i + 2], tree.x) &&
                 ParseValue(tokens[i + 3], tree.z) && ParseValue(tokens[i + 4], tree.widthScale) &&
                 tree.widthScale >= 0.0f;
            terrain.singleTrees.push_back(tree);
            used = 5;
        }
        else if (option == "alphamap-resolution")
            ok = ParseValue(value, terrain.alphamapResolution) && terrain.alphamapResolution > 0 &&
                 terrain.alphamapResolution <= 4096;
        else if (option == "basemap-resolution")
            ok = ParseValue(value, terrain.baseMapResolution) && terrain.baseMapResolution > 0 &&
                 terrain.baseMapResolution <= 4096;
        else if (option == "broken")
        {
            const std::vector<std::string>& kinds = BrokenTerrainKinds();
            ok = std::find(kinds.begin(), kinds.end(), value) != kinds.end();
            terrain.broken = value;
        }
        else
        {
            error = "terrain has no option '" + option + "'";
            return false;
        }
        if (!ok)
        {
            error = "terrain option " + option + " has a bad value";
            return false;
        }
        i += used;
    }
    file.terrains.push_back(terrain);
    return true;
}

bool ParsePixelsLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedPixels pixels;
    const std::vector<std::string>& patterns = PixelPatterns();
    if (tokens.size() < 6 || !ParseValue(tokens[1], pixels.texture.localIdentifier) ||
        std::find(patterns.begin(), patterns.end(), tokens[3]) == patterns.end() ||
        !ParseValue(tokens[4], pixels.width) || !ParseValue(tokens[5], pixels.height) || pixels.width < 1 ||
        pixels.height < 1 || pixels.width > kMaxPatternSize || pixels.height > kMaxPatternSize)
    {
        error = "pixels needs: local ID, name, a pattern (solid, frame, stripes, ramp), width and height (1..4096), "
                "then optionally filter, wrap, mipmaps, format <rgba32|alpha8>, readable <on|off>, "
                "colour <r g b a> (again for each further colour) and border <texels>";
        return false;
    }
    pixels.texture.name = tokens[2];
    pixels.pattern = tokens[3];
    for (size_t i = 6; i < tokens.size();)
    {
        const std::string& option = tokens[i];
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        if (option == "colour")
        {
            std::array<UInt8, 4> colour;
            for (size_t c = 0; c < 4; ++c)
                if (i + 1 + c >= tokens.size() || !ParseValue(tokens[i + 1 + c], colour[c]))
                {
                    error = "pixels option colour takes four numbers 0..255 (r g b a)";
                    return false;
                }
            pixels.colours.push_back(colour);
            i += 5;
            continue;
        }
        if (IsSamplingOption(option))
        {
            if (!ParseSamplingOption("pixels", option, value, pixels.texture, error))
                return false;
        }
        else if (option == "format" || option == "readable")
        {
            const int index = ChoiceIndex("pixels", option, value,
                                          option == "format" ? std::vector<std::string>{"rgba32", "alpha8"} : kSwitches,
                                          error);
            if (index < 0)
                return false;
            (option == "format" ? pixels.alpha8 : pixels.readable) = index == 1;
        }
        else if (option == "border")
        {
            if (!ParseValue(value, pixels.border) || pixels.border < 0)
            {
                error = "pixels option border takes a number of texels >= 0";
                return false;
            }
        }
        else
        {
            error = "unknown pixels option '" + option + "' (filter, wrap, mipmaps, format, readable, colour, border)";
            return false;
        }
        i += 2;
    }
    file.pixels.push_back(pixels);
    return true;
}

// sprite <local ID> <name> <texture local ID> <x> <y> <width> <height> [border <l b r t>]
//        [padding <l b r t>] [pixels-per-unit <n>] [packing tight|rectangle]
bool ParseSpriteLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedSprite sprite;
    bool ok = tokens.size() >= 8 && ParseValue(tokens[1], sprite.localIdentifier) &&
              ParseValue(tokens[3], sprite.textureIdentifier) && sprite.textureIdentifier >= 0 &&
              ParseNumbers(tokens, 4, 4, -std::numeric_limits<float>::max(), sprite.rect) && sprite.rect[2] > 0 &&
              sprite.rect[3] > 0;
    std::set<std::string> given;
    for (size_t i = 8; ok && i < tokens.size();)
    {
        const std::string& option = tokens[i];
        ok = given.insert(option).second;
        if (option == "border" || option == "padding")
        {
            ok = ok && ParseNumbers(tokens, i + 1, 4, 0, option == "border" ? sprite.border : sprite.padding);
            i += 5;
            continue;
        }
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        if (option == "pixels-per-unit")
            ok = ok && ParseValue(value, sprite.pixelsPerUnit) && std::isfinite(sprite.pixelsPerUnit) &&
                 sprite.pixelsPerUnit > 0;
        else if (option == "packing")
        {
            ok = ok && (value == "tight" || value == "rectangle");
            sprite.tightPacking = value == "tight";
        }
        else
            ok = false;
        i += 2;
    }
    if (!ok)
    {
        error = "sprite needs: local ID, name, texture local ID (0 for none), x, y, width and height (> 0), then "
                "optionally border <l b r t>, padding <l b r t>, pixels-per-unit <n> and packing <tight|rectangle>";
        return false;
    }
    if (sprite.padding[0] + sprite.padding[2] >= sprite.rect[2] || sprite.padding[1] + sprite.padding[3] >= sprite.rect[3])
    {
        error = "sprite padding leaves no texture rectangle inside the sprite's rectangle";
        return false;
    }
    sprite.name = tokens[2];
    file.sprites.push_back(sprite);
    return true;
}

// scripts <folder> [assembly <name>] [package <name>]... [reference <name>]...
bool ParseScriptsLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedScripts scripts;
    bool valid = tokens.size() >= 2 && tokens.size() % 2 == 0 && !tokens[1].empty();
    if (valid)
    {
        scripts.folder = tokens[1];
        std::string folder = scripts.folder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        scripts.assembly = folder.substr(folder.find_last_of('/') + 1);
    }
    for (size_t i = 2; valid && i < tokens.size(); i += 2)
    {
        if (tokens[i] == "assembly" && i == 2)
            scripts.assembly = tokens[i + 1];
        else if (tokens[i] == "package" && IsPackageName(tokens[i + 1]))
            scripts.packages.push_back(tokens[i + 1]);
        else if (tokens[i] == "reference" && IsScriptClassName(tokens[i + 1]) && tokens[i + 1] != "KyvexEngine")
            scripts.references.push_back(tokens[i + 1]);
        else
            valid = false;
    }
    valid = valid && IsScriptClassName(scripts.assembly);
    if (!valid)
    {
        error = "scripts needs: a folder of C# files, then optionally assembly <name> (letters, digits, _ and .), "
                "then package <pkg-config name> for each referenced package and reference <name> for each "
                "other assembly of the engine's Managed folder (the engine assembly is always referenced)";
        return false;
    }
    if (scripts.assembly == "KyvexEngine")
    {
        error = "the scripts' assembly may not be called KyvexEngine, the engine's";
        return false;
    }
    for (const DescribedScripts& earlier : file.scripts)
        if (earlier.assembly == scripts.assembly)
        {
            error = "file '" + file.name + "' compiles the assembly '" + scripts.assembly + "' already";
            return false;
        }
    file.scripts.push_back(scripts);
    return true;
}

// mesh <local ID> <shape> [compression <0-3>] [name "<text>"] [collision convex|triangles|both]
bool ParseMeshLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedMesh mesh;
    bool ok = tokens.size() >= 3 && ParseValue(tokens[1], mesh.localIdentifier);
    if (ok)
    {
        const std::vector<std::string>& shapes = ProceduralMeshShapes();
        mesh.shape = tokens[2];
        ok = std::find(shapes.begin(), shapes.end(), mesh.shape) != shapes.end();
    }
    for (size_t i = 3; ok && i < tokens.size(); i += 2)
    {
        ok = i + 1 < tokens.size();
        if (ok && tokens[i] == "compression")
            ok = ParseValue(tokens[i + 1], mesh.compression) && mesh.compression >= 0 && mesh.compression <= 3;
        else if (ok && tokens[i] == "name")
            mesh.name = tokens[i + 1];
        else if (ok && tokens[i] == "collision")
        {
            const std::string& kind = tokens[i + 1];
            mesh.usageFlags = kind == "convex" ? 2u : kind == "triangles" ? 4u : kind == "both" ? 6u : 0u;
            ok = mesh.usageFlags != 0;
        }
        else
            ok = false;
    }
    if (!ok)
    {
        error = "mesh needs: local ID, a shape (quad, cube, sphere, capsule, cylinder, plane, icosahedron, icosphere, "
                "pyramid, skinned-cylinder), "
                "then optionally compression 0-3, name \"<text>\" and collision convex, triangles or both";
        return false;
    }
    file.meshes.push_back(mesh);
    return true;
}

bool ParseObjectLine(const Tokens& tokens, DescribedFile& file, std::string& error)
{
    DescribedObject object;
    SInt16 scriptType = -1;
    bool valid = tokens.size() >= 4 && ParseValue(tokens[1], object.localIdentifier) && ParseValue(tokens[2], object.classID);
    for (size_t i = 4; valid && i < tokens.size(); i += 2)
    {
        if (i + 1 == tokens.size())
            valid = false;
        else if (tokens[i] == "version")
        {
            if (!ParseVersion(tokens[i + 1], object.version, error))
                return false;
        }
        else if (tokens[i] != "script")
            valid = false;
        else if (!ParseValue(tokens[i + 1], scriptType))
        {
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
    if (scriptType >= 0)
        file.scriptTypeOfObject.push_back({object.localIdentifier, scriptType});
    file.objects.push_back(object);
    return true;
}

typedef std::vector<std::shared_ptr<const DescribedStruct>> DescribedStructs;

std::shared_ptr<const DescribedStruct> FindStruct(const DescribedStructs& structs, const std::string& name)
{
    for (const auto& declared : structs)
        if (declared->name == name)
            return declared;
    return nullptr;
}

// Walks the values of one field line, nested records in { } and nested arrays in [ ].
struct ValueCursor
{
    const Tokens& tokens;
    size_t position;
    size_t end; // before a trailing "flags <n>"

    bool AtEnd() const { return position >= end; }
    bool AtMark() const
    {
        if (AtEnd() || tokens.quoted[position])
            return false;
        const std::string& token = tokens[position];
        return token == "{" || token == "}" || token == "[" || token == "]";
    }
    bool Take(const char* mark)
    {
        if (!AtMark() || tokens[position] != mark)
            return false;
        ++position;
        return true;
    }
};

bool ExpectMark(ValueCursor& cursor, const char* mark, const DescribedField& field, std::string& error)
{
    if (cursor.Take(mark))
        return true;
    error = "field '" + field.name + "' of type " + field.type + " expects '" + mark + "'" +
            (cursor.AtEnd() ? std::string(" at the end of the line") : " before '" + cursor.tokens[cursor.position] + "'");
    return false;
}

// Reads field's values. At the top of a line a record's values and an array's
// elements stand bare (a record without values takes its struct's defaults);
// nested in a record or an array, a record goes in { } and an array in [ ].
bool ReadValues(ValueCursor& cursor, const DescribedStructs& structs, DescribedField& field, bool nested, std::string& error)
{
    bool isArray;
    const std::string element = ElementType(field.type, isArray);
    field.record = FindStruct(structs, element);
    if (isArray)
    {
        if (nested && !ExpectMark(cursor, "[", field, error))
            return false;
        while (!cursor.AtEnd() && !(nested && cursor.AtMark() && cursor.tokens[cursor.position] == "]"))
        {
            if (field.record)
            {
                DescribedField item{element, "data", {}, 0, nullptr, {}};
                if (!ReadValues(cursor, structs, item, true, error))
                    return false;
                field.fields.push_back(std::move(item));
            }
            else if (cursor.AtMark())
                return ExpectMark(cursor, "]", field, error);
            else
                field.values.push_back(cursor.tokens[cursor.position++]);
        }
        return !nested || ExpectMark(cursor, "]", field, error);
    }
    if (!field.record)
    {
        const size_t count = nested ? (IsReferenceType(element) ? 2 : 1) : cursor.end - cursor.position;
        for (size_t i = 0; i < count; ++i)
        {
            if (cursor.AtEnd() || cursor.AtMark())
            {
                error = "field '" + field.name + "' of type " + field.type + " has the wrong number of values";
                return false;
            }
            field.values.push_back(cursor.tokens[cursor.position++]);
        }
        // A long text may be given in parts (one a line), joined in order.
        if (!nested && element == "string" && field.values.size() > 1)
        {
            std::string joined;
            for (const std::string& part : field.values)
                joined += part;
            field.values.assign(1, joined);
        }
        return true;
    }
    if (!nested && cursor.AtEnd())
        return true;  // the struct's defaults
    if (nested && !ExpectMark(cursor, "{", field, error))
        return false;
    for (const DescribedField& declared : field.record->fields)
    {
        DescribedField child{declared.type, declared.name, {}, declared.metaFlags, nullptr, {}};
        if (declared.type != "align" && !ReadValues(cursor, structs, child, true, error))
            return false;
        field.fields.push_back(std::move(child));
    }
    return !nested || ExpectMark(cursor, "}", field, error);
}

// Records nest at most this deep, and one record or object expands to at most
// this many fields, so that neither parsing nor building can exhaust the
// stack or take exponential time and memory.
const int kMaxRecordDepth = 64;
const size_t kMaxExpandedFields = size_t(1) << 20;

// How far a field's records nest and how many fields it expands to.
void MeasureField(const DescribedField& field, int& depth, size_t& expandedFields)
{
    depth = field.record ? field.record->depth : 0;
    if (!field.record)
    {
        expandedFields = 1;
        return;
    }
    bool isArray;
    ElementType(field.type, isArray);
    // An array's type tree holds one element of defaults besides its elements.
    const size_t records = isArray ? field.fields.size() + 1 : 1;
    const size_t perRecord = std::max<size_t>(field.record->expandedFields, 1);
    expandedFields = records > kMaxExpandedFields / perRecord ? kMaxExpandedFields + 1 : 1 + records * perRecord;
}

// Adds a parsed field to the totals of its struct or object; refuses what
// passes the bounds.
bool CountField(const DescribedField& field, int& depth, size_t& expandedFields, std::string& error)
{
    int fieldDepth;
    size_t fieldExpanded;
    MeasureField(field, fieldDepth, fieldExpanded);
    depth = std::max(depth, 1 + fieldDepth);
    expandedFields = std::min(expandedFields + fieldExpanded, kMaxExpandedFields + 1);
    if (depth > kMaxRecordDepth)
        error = "field '" + field.name + "': records nest deeper than " + std::to_string(kMaxRecordDepth) + " levels";
    else if (expandedFields > kMaxExpandedFields)
        error = "field '" + field.name + "': the fields expand to more than " + std::to_string(kMaxExpandedFields) +
                " values";
    return error.empty();
}

bool ParseFieldLine(const Tokens& tokens, const DescribedStructs& structs, std::vector<DescribedField>& fields,
                    int& depth, size_t& expandedFields, std::string& error)
{
    DescribedField field;
    field.type = tokens[0];
    if (field.type != "align")
    {
        if (tokens.size() < 2)
        {
            error = "a field needs a type and a name";
            return false;
        }
        field.name = tokens[1];
        ValueCursor cursor{tokens, 2, tokens.size()};
        if (tokens.size() >= 4 && tokens[tokens.size() - 2] == "flags")
        {
            if (!ParseValue(tokens[tokens.size() - 1], field.metaFlags))
            {
                error = "flags need a number";
                return false;
            }
            cursor.end -= 2;
        }
        if (!ReadValues(cursor, structs, field, false, error))
            return false;
        if (!cursor.AtEnd())
        {
            error = "field '" + field.name + "' of type " + field.type + " has too many values";
            return false;
        }
    }
    if (!ValidateField(field, error) || !CountField(field, depth, expandedFields, error))
        return false;
    fields.push_back(std::move(field));
    return true;
}

// Local IDs are unique in a file.
bool ClaimLocalID(SInt64 localIdentifier, const DescribedFile& file, std::set<SInt64>& localIDs, std::string& error)
{
    if (localIDs.insert(localIdentifier).second)
        return true;
    error = "local ID " + std::to_string(localIdentifier) + " is used twice in file '" + file.name + "'";
    return false;
}

// A clip, avatar or controller line (keyword) of `file`, starting on line `first`.
bool ParseAnimationLine(const std::string& keyword, const Tokens& tokens, int first, DescribedFile& file,
                        std::set<SInt64>& localIDs, std::string& error)
{
    const std::vector<std::string> arguments(tokens.text.begin() + 1, tokens.text.end());
    SInt64 localIdentifier = 0;
    if (keyword == "clip")
    {
        DescribedClip clip;
        clip.line = first;
        if (!ParseClipLine(arguments, clip, error))
            return false;
        localIdentifier = clip.localIdentifier;
        file.clips.push_back(clip);
    }
    else if (keyword == "avatar")
    {
        DescribedAvatar avatar;
        avatar.line = first;
        if (!ParseAvatarLine(arguments, avatar, error))
            return false;
        localIdentifier = avatar.localIdentifier;
        file.avatars.push_back(avatar);
    }
    else
    {
        DescribedController controller;
        controller.line = first;
        if (!ParseControllerLine(arguments, controller, error))
            return false;
        localIdentifier = controller.localIdentifier;
        file.controllers.push_back(controller);
    }
    return ClaimLocalID(localIdentifier, file, localIDs, error);
}

bool ParseStructLine(const Tokens& tokens, const DescribedStructs& structs, DescribedStruct& declared, std::string& error)
{
    declared = DescribedStruct();
    bool valid = tokens.size() >= 2 && tokens.size() % 2 == 0;
    for (size_t i = 2; valid && i < tokens.size(); i += 2)
    {
        if (tokens[i] == "version")
        {
            if (!ParseVersion(tokens[i + 1], declared.version, error))
                return false;
        }
        else
            valid = tokens[i] == "type" && !(declared.typeName = tokens[i + 1]).empty();
    }
    if (!valid)
    {
        error = "struct needs: name [version <n>] [type <stored type name>]";
        return false;
    }
    declared.name = tokens[1];
    if (declared.typeName.empty())
        declared.typeName = declared.name;
    bool isArray;
    ElementType(declared.name, isArray);
    if (isArray || IsBasicTypeName(declared.name) || IsReferenceType(declared.name) || declared.name == "string" ||
        declared.name == "align" || FindStruct(structs, declared.name))
    {
        error = "struct name '" + declared.name + "' is taken or not a plain type name";
        return false;
    }
    return true;
}
}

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
            else if (file == nullptr)
            {
                ok = false;
                problem = "'" + keyword + "' before any file line";
            }
            else if (keyword == "object")
            {
                ok = ParseObjectLine(tokens, *file, problem);
                if (ok)
                {
                    file->objects.back().line = first;
                    ok = ClaimLocalID(file->objects.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
                objectDepth = 0;
                objectExpandedFields = 0;
                if (ok)
                    block = kInObject;
            }
            else if (keyword == "mesh")
            {
                ok = ParseMeshLine(tokens, *file, problem);
                if (ok)
                    ok = ClaimLocalID(file->meshes.back().localIdentifier, *file, file->localIdentifiers, problem);
            }
            else if (keyword == "shader")
            {
                ok = ParseShaderLine(tokens, *file, problem);
                if (ok)
                {
                    file->shaders.back().line = first;
                    ok = ClaimLocalID(file->shaders.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "texture")
            {
                ok = ParseTextureLine(tokens, *file, problem);
                if (ok)
                {
                    file->textures.back().line = first;
                    ok = ClaimLocalID(file->textures.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "navmesh")
            {
                ok = ParseNavMeshLine(tokens, *file, problem);
                if (ok)
                {
                    file->navMeshes.back().line = first;
                    ok = ClaimLocalID(file->navMeshes.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "clip" || keyword == "avatar" || keyword == "controller")
                ok = ParseAnimationLine(keyword, tokens, first, *file, file->localIdentifiers, problem);
            else if (keyword == "terrain")
            {
                ok = ParseTerrainLine(tokens, *file, problem);
                if (ok)
                {
                    file->terrains.back().line = first;
                    ok = ClaimLocalID(file->terrains.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "pixels")
            {
                ok = ParsePixelsLine(tokens, *file, problem);
                if (ok)
                {
                    file->pixels.back().texture.line = first;
                    ok = ClaimLocalID(file->pixels.back().texture.localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "sprite")
            {
                ok = ParseSpriteLine(tokens, *file, problem);
                if (ok)
                {
                    file->sprites.back().line = first;
                    ok = ClaimLocalID(file->sprites.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "font")
            {
                ok = ParseFontLine(tokens, *file, problem);
                if (ok)
                {
                    const DescribedFont& font = file->fonts.back();
                    file->fonts.back().line = first;
                    ok = ClaimLocalID(font.localIdentifier, *file, file->localIdentifiers, problem) &&
                         (font.textureIdentifier == 0 ||
                          ClaimLocalID(font.textureIdentifier, *file, file->localIdentifiers, problem));
                }
            }
            else if (keyword == "guiskin")
            {
                ok = ParseSkinLine(tokens, *file, problem);
                if (ok)
                {
                    DescribedSkin& skin = file->skins.back();
                    skin.line = first;
                    ok = ClaimLocalID(skin.localIdentifier, *file, file->localIdentifiers, problem);
                    for (int i = 0; ok && i < DescribedSkin::kTextureCount; ++i)
                        ok = ClaimLocalID(skin.firstTextureIdentifier + i, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "audio")
            {
                ok = ParseAudioLine(tokens, *file, problem);
                if (ok)
                {
                    file->audio.back().line = first;
                    ok = ClaimLocalID(file->audio.back().localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "occlusion")
            {
                DescribedOcclusion occlusion;
                occlusion.line = first;
                ok = ParseOcclusionLine(std::vector<std::string>(tokens.text.begin() + 1, tokens.text.end()),
                                        occlusion, problem) &&
                     ClaimLocalID(occlusion.localIdentifier, *file, file->localIdentifiers, problem);
                if (ok && !file->occlusion.empty())
                {
                    ok = false;
                    problem = "file '" + file->name + "' has an occlusion line already";
                }
                if (ok)
                    file->occlusion.push_back(occlusion);
            }
            else if (keyword == "managers")
            {
                ok = ParseManagersLine(std::vector<std::string>(tokens.text.begin() + 1, tokens.text.end()), *file,
                                       problem);
                for (size_t i = file->objects.size() - (ok ? 6 : 0); ok && i < file->objects.size(); ++i)
                {
                    file->objects[i].line = first;
                    ok = ClaimLocalID(file->objects[i].localIdentifier, *file, file->localIdentifiers, problem);
                }
            }
            else if (keyword == "scripts")
            {
                ok = ParseScriptsLine(tokens, *file, problem);
                if (ok)
                    file->scripts.back().line = first;
            }
            else if (keyword == "external")
                ok = ParseExternalLine(tokens, *file, problem);
            else if (keyword == "script")
            {
                SerializedScriptType script;
                ok = tokens.size() == 3 && ParseValue(tokens[1], script.fileIndex) && ParseValue(tokens[2], script.localIdentifier);
                if (ok)
                    file->scriptTypes.push_back(script);
                else
                    problem = "script needs: file index, local ID";
            }
            else
            {
                ok = false;
                problem = "unknown keyword '" + keyword + "'";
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
    return true;
}

namespace
{
class DescribedTarget : public TransferTargetFor<DescribedValue>
{
public:
    DescribedTarget(DescribedValue& value, const DescribedObject& object)
        : TransferTargetFor<DescribedValue>(value, object.classID, object.className.c_str()) {}
    void ResetToDefaults() override {}
};
}

std::string ResourceFileName(const std::string& fileName)
{
    return fileName + ".resource";
}

namespace
{
// A description's quoted text for any bytes.
std::string QuotedText(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\', quoted += c;
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// The shader object of a shader line: its text file becomes the script of
// a baked shader, described as an object line would describe it.
bool DescribeShaderObject(const DescribedShader& shader, const std::string& path, DescribedObject& object,
                          std::string& error)
{
    std::string script;
    if (!ReadShaderText(path, script, error))
        return false;
    std::string dependencies;
    for (SInt64 dependency : shader.dependencies)
        dependencies += " 0 " + std::to_string(dependency);
    const std::string text = "file shader\nobject " + std::to_string(shader.localIdentifier) + " 48 Shader\n" +
                             "  string m_Name " + QuotedText(shader.name) + " flags 0x1\n" +
                             "  string m_Script " + QuotedText(script) + " flags 0x4000001\n" +
                             "  string m_PathName \"\" flags 0x1\n  PPtr<Shader>[] m_Dependencies" + dependencies +
                             "\n  bool m_ShaderIsBaked 1\n  align\nend\n";
    DataDescription parsed;
    if (!ParseDataDescription(text, parsed, error))
        return false;
    object = parsed.files[0].objects[0];
    return true;
}

// The file's clips, avatars and controllers, in that order; a controller's
// states must play clips of the file.
bool WriteDescribedAnimation(const DescribedFile& file, const DataBuildContext& context, SerializedFileWriter& writer,
                             std::string& error)
{
    const std::string missing = " lines need the data builder command, which compiles animation assets";
    auto fail = [&](int line, const std::string& what, const std::string& name, const std::string& problem) {
        error = "line " + std::to_string(line) + ": " + what + " '" + name + "': " + problem;
        return false;
    };
    for (const DescribedClip& clip : file.clips)
    {
        std::string problem = "clip" + missing;
        if (context.writeClip == nullptr || !context.writeClip(clip, writer, problem))
            return fail(clip.line, "clip", clip.name, problem);
    }
    for (const DescribedAvatar& avatar : file.avatars)
    {
        std::string problem = "avatar" + missing;
        if (context.writeAvatar == nullptr || !context.writeAvatar(avatar, writer, problem))
            return fail(avatar.line, "avatar", avatar.name, problem);
    }
    for (const DescribedController& controller : file.controllers)
    {
        for (const DescribedState& state : controller.states)
            if (std::none_of(file.clips.begin(), file.clips.end(),
                             [&](const DescribedClip& clip) { return clip.localIdentifier == state.clip; }))
                return fail(controller.line, "controller", controller.name,
                            "state '" + state.name + "' plays " + std::to_string(state.clip) +
                                ", which is no clip line of the file");
        std::string problem = "controller" + missing;
        if (context.writeController == nullptr || !context.writeController(controller, writer, problem))
            return fail(controller.line, "controller", controller.name, problem);
    }
    return true;
}
} // namespace

bool BuildDescribedFile(const DescribedFile& file, std::vector<UInt8>& bytes, std::string& error,
                        const DataBuildContext& context, std::vector<UInt8>* resource)
{
    SerializedFileWriter writer(file.options);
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
    std::vector<FileIdentifier> externals = file.externals;
    if (!DescribeManagerDefaults(file, context, managers, externals, error))
    {
        const auto line = std::find_if(file.objects.begin(), file.objects.end(),
                                       [](const DescribedObject& object) { return object.managerDefault; });
        error = "line " + std::to_string(line->line) + ": managers: " + error;
        return false;
    }
    std::vector<const DescribedObject*> objects;
    for (const DescribedObject& object : file.objects)
        if (!IsReplacedManagerDefault(file, object))
            objects.push_back(&object);
    const size_t byHandCount = objects.size();  // the others are made from the occlusion and managers lines
    for (const std::vector<DescribedObject>* made : {&sceneSettings, &managers})
        for (const DescribedObject& object : *made)
            objects.push_back(&object);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const DescribedObject& object = *objects[i];
        const bool byHand = i < byHandCount;
        if (!object.scriptClass.empty())
        {
            error = "line " + std::to_string(object.line) + ": object " + std::to_string(object.localIdentifier) +
                    " names the script class '" + object.scriptClass + "', but file '" + file.name +
                    "' has no scripts line";
            return false;
        }
        DescribedValue value{&object};
        DescribedTarget target(value, object);
        SInt16 scriptType = -1;
        for (const auto& entry : file.scriptTypeOfObject)
            if (entry.first == object.localIdentifier)
                scriptType = entry.second;
        if (context.findEngineClass != nullptr && byHand)
        {
            TypeTree tree;
            target.BuildTypeTree(tree, 0);
            std::string problem, field;
            if (!CheckAgainstEngineClass(object, tree, scriptType >= 0, context.findEngineClass, problem, field))
            {
                int line = object.line;
                for (const DescribedField& described : object.fields)
                    if (described.name == field && described.line != 0)
                        line = described.line;
                error = "line " + std::to_string(line) + ": " + problem;
                return false;
            }
        }
        writer.AddObject(object.localIdentifier, object.classID, target, scriptType);
    }
    for (const DescribedMesh& described : file.meshes)
    {
        BuiltMesh mesh = MakeProceduralMesh(described.shape, described.compression);
        if (!described.name.empty())
            mesh->SetName(described.name.c_str());
        mesh->SetMeshUsageFlags(described.usageFlags);
        ObjectTransferTarget target(*mesh);
        writer.AddObject(described.localIdentifier, Mesh::kClassID, target);
    }
    for (const DescribedShader& shader : file.shaders)
    {
        const std::string path = std::filesystem::path(context.descriptionFolder) / shader.path;
        DescribedObject object;
        std::string problem;
        if (!DescribeShaderObject(shader, path, object, problem))
        {
            error = "line " + std::to_string(shader.line) + ": shader '" + shader.name + "': " + problem;
            return false;
        }
        DescribedValue value{&object};
        DescribedTarget target(value, object);
        writer.AddObject(object.localIdentifier, object.classID, target);
    }
    for (const DescribedTexture& texture : file.textures)
    {
        const std::string path = std::filesystem::path(context.descriptionFolder) / texture.path;
        std::string problem = "texture lines need the data builder command, which reads images";
        if (context.writeTexture == nullptr || !context.writeTexture(texture, path, writer, problem))
        {
            error = "line " + std::to_string(texture.line) + ": texture '" + texture.name + "': " + problem;
            return false;
        }
    }
    for (const DescribedTerrain& terrain : file.terrains)
    {
        std::string problem = "terrain lines need the data builder command, which writes terrains";
        if (context.writeTerrain == nullptr || !context.writeTerrain(terrain, writer, problem))
        {
            error = "line " + std::to_string(terrain.line) + ": terrain '" + terrain.name + "': " + problem;
            return false;
        }
    }
    for (const DescribedNavMesh& navMesh : file.navMeshes)
    {
        std::string problem = "navmesh lines need the data builder command, which writes navigation meshes";
        if (context.writeNavMesh == nullptr || !context.writeNavMesh(navMesh, writer, problem))
        {
            error = "line " + std::to_string(navMesh.line) + ": navmesh '" + navMesh.name + "': " + problem;
            return false;
        }
    }
    if (!WriteDescribedAnimation(file, context, writer, error))
        return false;
    for (const DescribedPixels& pixels : file.pixels)
    {
        std::string problem = "pixels lines need the data builder command, which writes textures";
        if (context.writePixels == nullptr || !context.writePixels(pixels, writer, problem))
        {
            error = "line " + std::to_string(pixels.texture.line) + ": pixels '" + pixels.texture.name + "': " + problem;
            return false;
        }
    }
    for (const DescribedSprite& sprite : file.sprites)
    {
        std::string problem = "sprite lines need the data builder command, which writes sprites";
        if (context.writeSprite == nullptr || !context.writeSprite(sprite, writer, problem))
        {
            error = "line " + std::to_string(sprite.line) + ": sprite '" + sprite.name + "': " + problem;
            return false;
        }
    }
    for (const DescribedFont& font : file.fonts)
    {
        const std::string path = std::filesystem::path(context.descriptionFolder) / font.path;
        std::string problem = "font lines need the data builder command, which reads font files";
        if (context.writeFont == nullptr || !context.writeFont(font, path, writer, problem))
        {
            error = "line " + std::to_string(font.line) + ": font '" + font.name + "': " + problem;
            return false;
        }
    }
    for (const DescribedSkin& skin : file.skins)
    {
        if (context.writeSkin == nullptr)
        {
            error = "line " + std::to_string(skin.line) + ": guiskin lines need the data builder command, which makes "
                    "the skin's textures";
            return false;
        }
        context.writeSkin(skin, writer);
    }
    std::vector<UInt8> ownResource;
    std::vector<UInt8>& resourceBytes = resource ? *resource : ownResource;
    resourceBytes.clear();
    for (const DescribedAudio& audio : file.audio)
    {
        const std::string path = std::filesystem::path(context.descriptionFolder) / audio.path;
        std::string problem = "audio lines need the data builder command, which reads sound files";
        if (context.writeAudio == nullptr ||
            !context.writeAudio(audio, path, ResourceFileName(file.name), resourceBytes, writer, problem))
        {
            error = "line " + std::to_string(audio.line) + ": audio '" + audio.name + "': " + problem;
            return false;
        }
    }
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
} // namespace

bool BuildDataFolder(const DataDescription& description, const std::string& folder, std::string& error,
                     const DataBuildContext& context)
{
    const size_t lender = ScriptClassLender(description.files);
    std::string scriptsFile;
    std::vector<ScriptClass> scriptClasses;
    EngineScriptClasses engineClasses;
    for (size_t i = 0; i < description.files.size(); ++i)
    {
        const DescribedFile& described = description.files[i];
        // A file with scripts lines, the lender and mainData keep their
        // MonoScripts themselves.
        DescribedFile withScripts;
        if (!described.scripts.empty() || i == lender || described.name == "mainData")
        {
            withScripts = described;
            std::vector<ScriptClass> classes;
            if (!BuildDescribedScripts(withScripts, NamedScriptClasses(description.files, i, i == lender), folder,
                                       context, engineClasses, classes, error))
                return false;
            if (i == lender)
                scriptsFile = described.name, scriptClasses = classes;
        }
        else if (NamesScriptClasses(described) && !scriptsFile.empty())
        {
            withScripts = described;
            if (!ResolveEarlierScriptClasses(withScripts, scriptsFile, scriptClasses, error))
                return false;
        }
        const DescribedFile& file = withScripts.name.empty() ? described : withScripts;
        std::vector<UInt8> bytes, resource;
        if (!BuildDescribedFile(file, bytes, error, context, &resource) ||
            !WriteFileBytes(folder + "/" + file.name, bytes, error) ||
            (!resource.empty() && !WriteFileBytes(folder + "/" + ResourceFileName(file.name), resource, error)))
            return false;
    }
    return true;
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

const std::vector<std::string>& BrokenTerrainKinds()
{
    static const std::vector<std::string> kinds = {"short", "narrow", "errors", "details", "alphamaps"};
    return kinds;
}
