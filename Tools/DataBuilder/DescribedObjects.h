#pragma once
// The objects-and-fields family, its statements: `file` (which starts a
// file), `object` (whose field lines follow, DescribedFields.h), `external`
// and `script`, and the writing of a file's objects: those written by hand,
// each checked against the engine's class of its ID when the engine's
// classes are given, then those the occlusion and managers lines make.
// Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

// file <name> [version 5..15] [big-endian] [no-type-trees] [engine-version "<text>"] [build-target <n>]
bool ParseFileLine(const Tokens& tokens, DescribedFile& file, std::string& error);

// object <local ID> <class ID> <class name> [version <n>] [script <index> | script <class>]
bool ParseObjectStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
// external "<path>" [type <n>] [guid <a> <b> <c> <d>]
bool ParseExternalStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
// script <file index> <local ID>
bool ParseScriptTypeStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);

// Writes the file's objects; `externals` (the file's own at first) gets the
// references the managers line's objects need. An object described without
// a version is written (and checked) at the layout version the engine's own
// code writes for its class, the root version of the engine's layout of a
// new object of it, so that the engine reads it as a current object rather
// than converting it from its oldest layout; it keeps 1 when the engine
// registers no such class or the context has no engine's classes.
bool WriteDescribedObjects(const DescribedFile& file, const DataBuildContext& context, SerializedFileWriter& writer,
                           std::vector<FileIdentifier>& externals, std::string& error);
