#pragma once
// The `clip`, `avatar` and `controller` lines of a description: animation
// assets given by their curves, rig and state machine, which the data
// builder command compiles with the animation module's compilers (see
// Tools/AnimationImport). Parsing checks each line on its own; names a
// controller line uses (states, parameters) must be its own, and its clips
// are checked against the file when it is built. Single-threaded.
#include "Tools/DataBuilder/StatementFamily.h"

#include <string>
#include <vector>

// Each takes a line's tokens after the keyword; false with error.
bool ParseClipLine(const std::vector<std::string>& arguments, DescribedClip& clip, std::string& error);
bool ParseAvatarLine(const std::vector<std::string>& arguments, DescribedAvatar& avatar, std::string& error);
bool ParseControllerLine(const std::vector<std::string>& arguments, DescribedController& controller,
                         std::string& error);

// The statements (the reader's table) and the writing of a file's clips,
// avatars and controllers, in that order, after its navigation meshes; a
// controller's states must play clips of the file.
bool ParseClipStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool ParseAvatarStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool ParseControllerStatement(const Tokens& tokens, int line, DescribedFile& file, std::string& error);
bool WriteDescribedAnimation(FileBuild& build, std::string& error);
