#pragma once
// The `managers <first local ID>` line: the global managers a player's
// mainData holds, at the defaults a real project has, so that a scene
// written with it draws with the built-in shaders and text without further
// set-up:
// - PlayerSettings (129), InputManager (13), GraphicsSettings (30),
//   QualitySettings (47), BuildSettings (141) and
//   RuntimeInitializeOnLoadManager (300) at first .. first + 5, with no
//   fields but the build settings' graphics APIs, OpenGL ES 3 then OpenGL
//   ES 2 (the built-in shaders' programs; a list without a known API means
//   OpenGL ES 2 alone), and the quality settings' current level, "Good"
//   (3) of the six default levels;
// - when the built-in resource file is at hand (the command's), at the two
//   local IDs after the file's highest: a ScriptMapper (94) that finds every
//   shader of that file by its shader name ("UI/Default", "Standard", ...),
//   and the file's own shader lines by theirs,
//   and a ResourceManager (147) that lists its fonts, materials and textures
//   by the built-in resource table's names as "builtin/<name, lower case,
//   without its extension>" ("builtin/arial": the default font first, then
//   its material and texture), through an external reference to it (added
//   unless the file names it).
// A manager of any of those classes that the file describes itself takes
// the place of the line's.
#include "Tools/DataBuilder/StatementFamily.h"

#include <map>
#include <string>
#include <vector>

// Parses the line's arguments (after the keyword) into its six managers,
// appended to the file's objects.
bool ParseManagersLine(const std::vector<std::string>& arguments, DescribedFile& file, std::string& error);
// The statement (the reader's table): the line above, the six managers'
// local IDs claimed.
bool ParseManagersStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);

// Whether `object` is a manager of the line that one of the file's own
// objects replaces.
bool IsReplacedManagerDefault(const DescribedFile& file, const DescribedObject& object);

// The line's ScriptMapper and ResourceManager for `file` (none without a
// managers line, for classes the file describes, or without the built-in
// resources in the context), and the external reference they need appended
// to `externals` (the file's own, copied) when the file lacks it; false with
// error (no line number) when the built-in resource file cannot be read.
bool DescribeManagerDefaults(const DescribedFile& file, const DataBuildContext& context,
                             std::vector<DescribedObject>& made, std::vector<FileIdentifier>& externals,
                             std::string& error);

// The path under which files refer to the built-in resource file.
extern const char* const kBuiltinResourcesPath;

// The built-in resource file's shaders: (local ID, the name its text gives
// it); false with error when the file cannot be read.
bool ReadBuiltinShaderNames(const std::string& path, std::vector<std::pair<SInt64, std::string>>& shaders,
                            std::string& error);

// The local IDs of everything in the built-in resource file, with their
// class IDs; false with error when the file cannot be read.
bool ReadBuiltinObjects(const std::string& path, std::map<SInt64, int>& objects, std::string& error);

// The file ID (1 for the first external reference) under which `externals`
// name the built-in resource file; 0 when they do not.
SInt32 BuiltinResourcesFileID(const std::vector<FileIdentifier>& externals);
