#pragma once
// The actions of the Quillform grammar: how each accepted statement
// changes the parse context and the ParsedShader being built. Every token
// text passed in is released from the string arena here.
#include <string>

#include "QuillformGrammar.hpp"
#include "Runtime/Shaders/Quillform/ParseContext.h"

namespace Quillform
{
inline ShaderState& Top(ParseContext& context) { return *context.states->Top(); }
inline ShaderStateBlock& Block(ParseContext& context) { return context.states->Top()->block; }
inline PassStateValue ToValue(const QfValue& value) { return {value.value, value.property}; }
StateColor ToColor(const QfColor& color);
// A bracketed property operand: {0, the name's FastPropertyName}.
QfValue PropertyValue(ParseContext& context, char* name);
std::string UpperCase(std::string text);
// A number truncated to an integer, saturating at the int32 limits.
int32_t TruncateNumber(float number);

void SetShaderName(ParseContext& context, char* name);
// The actions returning bool refuse (false, a parse error reported, the
// texts released) a property or pass past the shader text limits; the
// grammar then aborts the parse.
bool BeginProperty(ParseContext& context, char* name, char* description);
void SetVectorProperty(ParseContext& context, ParsedPropertyType type, const QfVector& value);
void SetFloatProperty(ParseContext& context, float value);
void SetRangeProperty(ParseContext& context, float value, float minimum, float maximum);
void SetTextureProperty(ParseContext& context, int dimension, char* defaultTexture);
void WarnTextureMatrix(ParseContext& context, char* name);
void AddDependency(ParseContext& context, char* name, char* shaderName);

void PushState(ParseContext& context);
void PopState(ParseContext& context);
void EndSubShader(ParseContext& context);
bool BeginPass(ParseContext& context);
void EndPass(ParseContext& context);
bool BeginGrabPass(ParseContext& context);
void EndGrabPass(ParseContext& context);
bool AddUsePass(ParseContext& context, char* passName);

void SetPendingTag(ParseContext& context, char* name, char* value);
// Inserts the pending pairs; keys already in `tags` keep their values.
void MergeTags(ShaderTagMap& tags, const ShaderTagMap& pending);
void SetBlend(ParseContext& context, const QfValue& source, const QfValue& destination, const QfValue& sourceAlpha,
              const QfValue& destinationAlpha);
void AddChannelBinding(ParseContext& context, VertexChannelBindings& bindings, char* source, int target,
                       bool validate);

void BeginTexEnv(ParseContext& context, char* textureName);
void SetTexEnvConstantColor(ParseContext& context, const QfColor& color);
void SetTexEnvMatrix(ParseContext& context, char* name);
uint32_t MakeCombinerCode(int sourceA, int operation, int sourceB, int scale);

void EndProgram(ParseContext& context, char* type);
void BeginSubProgram(ParseContext& context, char* platform);
void EndSubProgram(ParseContext& context);
void SetProgramText(ParseContext& context, char* text);
void SetProgramKeywords(ParseContext& context);
void AddProgramBinding(ParseContext& context, char* source, int target);
void AddValueParameter(ParseContext& context, ParameterBaseType type, float registerIndex, char* name, float count);
void AddMatrixParameter(ParseContext& context, ParameterBaseType type, float registerIndex, char* name, float rows);
// textureIndex and samplerIndex -1: the next free texture index.
void AddTextureParameter(ParseContext& context, float textureIndex, char* name, int dimension, float samplerIndex);
void AddConstantBuffer(ParseContext& context, char* name, float size);
void AddConstantBufferBinding(ParseContext& context, char* name, float bindIndex);
void AddBufferParameter(ParseContext& context, float index, char* name);
} // namespace Quillform
