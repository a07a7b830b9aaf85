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
// references the managers line's objects need.
bool WriteDescribedObjects(const DescribedFile& file, const DataBuildContext& context, SerializedFileWriter& writer,
                           std::vector<FileIdentifier>& externals, std::string& error);
