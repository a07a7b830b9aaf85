#include "Tools/DataBuilder/DescribedFields.h"

#include "Runtime/Objects/ObjectTransfer.h"
#include "Tools/DataBuilder/DescribedValues.h"

#include <algorithm>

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

// "T[][]": an array whose elements are arrays themselves (a polygon's paths
// of points), each element written in [ ].
bool IsArrayOfArrays(const std::string& type) { return type.size() > 4 && type.compare(type.size() - 4, 4, "[][]") == 0; }

// The type an array's innermost elements have: "Vector2f" for "Vector2f[][]".
std::string InnermostElementType(const std::string& type)
{
    bool isArray;
    std::string element = ElementType(type, isArray);
    return IsArrayOfArrays(type) ? InnermostElementType(element) : element;
}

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
    if (field.record || IsArrayOfArrays(field.type))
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
        // A record type (Vector3f, ColorRGBA, ...) is the description's own
        // struct line: copied examples often leave the declaration behind.
        error = "field '" + field.name + "' has the unknown type " + field.type +
                ": a record type is declared by a struct line before its first use";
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
            if (IsArrayOfArrays(array.type))
            {
                DescribedField prototype{element, "data", {}, 0, array.record, {}};
                TransferField(transfer, prototype);
            }
            else if (array.record)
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
            const bool elementsAreFields = array.record || IsArrayOfArrays(array.type);
            SInt32 count = static_cast<SInt32>(elementsAreFields ? array.fields.size() : array.values.size() / 2);
            transfer.TransferBasicData(count);
            for (const DescribedField& item : array.fields)
            {
                if (IsArrayOfArrays(array.type))
                {
                    TransferField(transfer, item);
                    continue;
                }
                RecordValue value{&item};
                transfer.Transfer(value, "data");
            }
            for (size_t i = 0; !elementsAreFields && i < array.values.size(); i += 2)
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
    if (isArray && (field.record || IsReferenceType(element) || IsArrayOfArrays(field.type)))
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

// A described object as the writer's transfer target (the description is
// the object: there are no defaults to reset to).
class DescribedTarget : public TransferTargetFor<DescribedValue>
{
public:
    DescribedTarget(DescribedValue& value, const DescribedObject& object)
        : TransferTargetFor<DescribedValue>(value, object.classID, object.className.c_str()) {}
    void ResetToDefaults() override {}
};

// ---- reading ----------------------------------------------------------------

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
    field.record = FindStruct(structs, InnermostElementType(field.type));
    if (isArray)
    {
        if (nested && !ExpectMark(cursor, "[", field, error))
            return false;
        while (!cursor.AtEnd() && !(nested && cursor.AtMark() && cursor.tokens[cursor.position] == "]"))
        {
            if (field.record || IsArrayOfArrays(field.type))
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
        // Values that run out before the record's last field: name the
        // record and all its fields, as a record takes one value (or group)
        // for each, in order.
        if (declared.type != "align" &&
            (cursor.AtEnd() || (cursor.AtMark() && cursor.tokens[cursor.position] == "}")))
        {
            std::string names;
            for (const DescribedField& each : field.record->fields)
                if (each.type != "align")
                    names += (names.empty() ? "" : ", ") + each.name;
            error = "field '" + field.name + "' of type " + field.type + " has too few values: it takes one for each of " +
                    names + ", in that order" + (nested ? "" : ", or none for the struct's defaults");
            return false;
        }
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
    if (IsArrayOfArrays(field.type))
    {
        // The array and its element of defaults, then every element array.
        expandedFields = 2;
        for (const DescribedField& element : field.fields)
        {
            int elementDepth;
            size_t elementExpanded;
            MeasureField(element, elementDepth, elementExpanded);
            expandedFields = std::min(expandedFields + elementExpanded, kMaxExpandedFields + 1);
        }
        return;
    }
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
} // namespace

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

void BuildDescribedTypeTree(const DescribedObject& object, TypeTree& tree)
{
    DescribedValue value{&object};
    DescribedTarget target(value, object);
    target.BuildTypeTree(tree, 0);
}

void AddDescribedObject(SerializedFileWriter& writer, const DescribedObject& object, SInt16 scriptType)
{
    DescribedValue value{&object};
    DescribedTarget target(value, object);
    writer.AddObject(object.localIdentifier, object.classID, target, scriptType);
}
