/*
 * Implements the ownership chain of the parsed form and the state a parse starts from. Destroying
 * a shader deletes its sub-shaders, whose destructors delete their passes, then programs, then
 * sub-programs, so one DestroyParsedShader call frees the tree. The containers hold raw pointers,
 * so an object must sit in just one of them.
 */
#include "Runtime/Shaders/Quillform/ParsedShader.h"

namespace Quillform
{
ParsedSubProgram::ParsedSubProgram()
{
  values.reserve(8);
  matrices.reserve(4);
  textures.reserve(4);
}

ParsedProgram::~ParsedProgram()
{
  for (ParsedSubProgram* subProgram : subPrograms)
    delete subProgram;
}

void SetKeywordsFromNames(ParsedSubProgram& subProgram, const std::vector<std::string>& names)
{
  subProgram.keywords.Reset();
  for (const std::string& name : names)
    subProgram.keywords.Enable(GetOrCreateShaderKeyword(name.c_str()));
}

ParserPass::~ParserPass()
{
  // The array has a slot for each program type; types the pass lacks are null, which delete
  // accepts.
  for (ParsedProgram* program : programs)
    delete program;
}

ParsedSubShader::~ParsedSubShader()
{
  // Passes are deleted through the base pointer; its virtual destructor is what makes a ParserPass
  // free its programs.
  for (ParserBasePass* pass : passes)
    delete pass;
}

void DestroyParsedShader(ParsedShader* parsed)
{
  if (parsed == nullptr)
    return;
  for (ParsedSubShader* subShader : parsed->subShaders)
    delete subShader;
  delete parsed;
}

ShaderState MakeDefaultShaderState()
{
  // Fields not set below keep the defaults of their types, so a new ShaderStateBlock member needs
  // a line here only if its default is wrong for a pass that never mentions it.
  ShaderState state;
  ShaderStateBlock& block = state.block;
  block.depthComparison = PassStateValue::Literal(4);
  block.depthWrite = PassStateValue::Literal(1);
  block.cullMode = PassStateValue::Literal(2);
  block.sourceBlend = block.sourceBlendAlpha = PassStateValue::Literal(1);
  block.destinationBlend = block.destinationBlendAlpha = PassStateValue::Literal(0);
  block.colorWriteMask = PassStateValue::Literal(15);
  block.color.components[3] = PassStateValue::Literal(1.1f);
  for (StateColor* color : {&block.materialDiffuse, &block.materialAmbient, &block.materialSpecular,
                            &block.materialEmission})
    color->components[3] = PassStateValue::Literal(1);
  for (StencilFaceState* face : {&block.stencil, &block.stencilFront, &block.stencilBack})
    face->comparison = PassStateValue::Literal(8);
  block.stencilReadMask = block.stencilWriteMask = PassStateValue::Literal(255);
  block.fogStart = PassStateValue::Property(FastPropertyName::GetOrCreateIndex("kyvex_FogStart"));
  block.fogEnd = PassStateValue::Property(FastPropertyName::GetOrCreateIndex("kyvex_FogEnd"));
  block.fogDensity = PassStateValue::Property(FastPropertyName::GetOrCreateIndex("kyvex_FogDensity"));
  // A colour is bound to one property as a whole, unlike the scalar fog settings, which are each a
  // PassStateValue.
  block.fogColor.property = FastPropertyName::GetOrCreateIndex("kyvex_FogColor");
  block.fogMode = -1;
  block.gpuProgramID = -1;
  return state;
}
} // namespace Quillform
