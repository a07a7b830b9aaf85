#pragma once
// The objects-and-fields family, its fields: the field lines of an object or
// a struct (basic values, strings, references, records of declared structs,
// and arrays, sets and maps of them), checked and bounded as they are read
// (records nest at most 64 levels, an object or struct expands to at most
// 2^20 fields), and the transfer that writes a described object field by
// field with its type tree, through the engine's transfer routines.
// Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

#include <memory>
#include <vector>

typedef std::vector<std::shared_ptr<const DescribedStruct>> DescribedStructs;

// `<type> <name> <values>... [flags <n>]` or `align`, appended to fields;
// depth and expandedFields are the running totals of the object or struct
// the line belongs to.
bool ParseFieldLine(const Tokens& tokens, const DescribedStructs& structs, std::vector<DescribedField>& fields,
                    int& depth, size_t& expandedFields, std::string& error);

// `struct <name> [version <n>] [type <stored type name>]`: the struct the
// following field lines declare.
bool ParseStructLine(const Tokens& tokens, const DescribedStructs& structs, DescribedStruct& declared,
                     std::string& error);

// `PPtr<MonoScript> <name> [flags <n>]` without values, in an object that
// names its script class: the reference to that class's MonoScript, filled
// in when the file's scripts are built (a placeholder until then).
void MarkScriptReference(Tokens& tokens, DescribedObject& object);

// The type tree the object is written with.
void BuildDescribedTypeTree(const DescribedObject& object, TypeTree& tree);

// Writes the object with its type tree (scriptType: its script type's index, or -1).
void AddDescribedObject(SerializedFileWriter& writer, const DescribedObject& object, SInt16 scriptType = -1);
