/* The Quillform grammar: one shader block, LALR(1), no error recovery.
 * Result 0 accepted, 1 syntax error (or a refused action), 2 parser stack
 * limit exceeded. */
%code requires {
#include <cstdint>
namespace Quillform { struct ParseContext; }
// A render-setting operand: literal or property (-1: literal).
struct QfValue { float value; int32_t property; };
struct QfColor { QfValue components[4]; int32_t property; };
struct QfVector { float components[4]; };
}

%code {
#include "Runtime/Shaders/Quillform/ParserActions.h"
using namespace Quillform;
// The parser's stack starts at 200 entries and doubles up to 10000; grown
// stacks come from the engine allocator through the parse context.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC(size) context->AllocateParserStack(size)
#define YYFREE(block) context->FreeParserStack(block)
int qflex(QFSTYPE* value, void* scanner);
static void qferror(ParseContext* context, void*, const char* message) { context->ParseError(message); }
}

%define api.pure full
%define api.prefix {qf}
%parse-param {Quillform::ParseContext* context} {void* scanner}
%lex-param {void* scanner}

%union {
  char* text;
  float number;
  int integer;
  QfValue value;
  QfColor color;
  QfVector vector;
  uint32_t code;
}

%token <text> IDENTIFIER STRING BRACKETED_NAME
%token <number> NUMBER
%token <integer> TEXTURE_DIMENSION BLEND_FACTOR BLEND_OPERATION CULL_MODE COMPARE_FUNCTION
%token <integer> STENCIL_OPERATION FOG_MODE CHANNEL_NAME COLOR_MASK_VALUE TEXGEN_MODE
%token <integer> COLOR_MATERIAL_MODE COMBINER_SOURCE
%token SHADER PROPERTIES SUBSHADER CATEGORY PASS USEPASS GRABPASS FALLBACK DEPENDENCY CUSTOMEDITOR
%token TAGS LOD NAME PROGRAM SUBPROGRAM GPUPROGRAMID KEYWORDS CONSTBUFFER BINDCB SETBUFFER
%token MATRIX MATRIXHALF VECTOR VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF
%token VECTORSHORT SCALARSHORT RANGE FLOAT COLOR
%token CULL ZTEST ZWRITE ALPHATEST ALPHATOMASK BLEND BLENDOP COLORMASK OFFSET LIGHTING SEPARATESPECULAR
%token MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS COLORMATERIAL FOG STENCIL BINDCHANNELS BIND
%token SETTEXTURE ON OFF
%token TEX_CONSTANTCOLOR COMBINE TEX_ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token MODE DENSITY
%token REF READMASK WRITEMASK COMP FAIL ZFAIL COMPFRONT PASSFRONT FAILFRONT ZFAILFRONT
%token COMPBACK PASSBACK FAILBACK ZFAILBACK

%type <value> value_or_property factor operation comparison stencil_op cull_operand switch_or_property mask
%type <color> colour
%type <vector> vector4
%type <integer> switch combiner_source scale
%type <code> combiner

%%

shader
  : SHADER STRING { SetShaderName(*context, $2); } '{' properties_opt shader_items '}'
  ;

properties_opt
  : %empty
  | PROPERTIES '{' property_list '}' { context->shader->properties = std::move(context->properties); }
  ;

property_list
  : %empty
  | property_list property
  ;

attribute_list
  : %empty
  | attribute_list BRACKETED_NAME { context->attributes.push_back(context->TakeText($2)); }
  ;

property_head
  : attribute_list IDENTIFIER '(' STRING ',' { if (!BeginProperty(*context, $2, $4)) YYABORT; }
  ;

property
  : property_head COLOR ')' '=' vector4 { SetVectorProperty(*context, kPropertyColor, $5); }
  | property_head FLOAT ')' '=' vector4 { SetVectorProperty(*context, kPropertyVector, $5); }
  | property_head VECTOR ')' '=' vector4 { SetVectorProperty(*context, kPropertyVector, $5); }
  | property_head FLOAT ')' '=' NUMBER { SetFloatProperty(*context, $5); }
  | property_head RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER { SetRangeProperty(*context, $10, $4, $6); }
  | property_head TEXTURE_DIMENSION ')' '=' STRING texture_options_opt { SetTextureProperty(*context, $2, $5); }
  ;

vector4
  : '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = QfVector{{$2, $4, $6, 1.0f}}; }
  | '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = QfVector{{$2, $4, $6, $8}}; }
  ;

texture_options_opt
  : %empty
  | '{' texture_options '}'
  ;

texture_options
  : %empty
  | texture_options TEXTURE_DIMENSION
  | texture_options TEXGEN TEXGEN_MODE { context->Warning("Fixed function TexGen used; it doesn't do anything now"); }
  | texture_options MATRIX BRACKETED_NAME { WarnTextureMatrix(*context, $3); }
  | texture_options LIGHTMAPMODE
  ;

shader_items
  : %empty
  | shader_items category
  | shader_items subshader
  | shader_items fallback
  | shader_items dependency
  | shader_items custom_editor
  ;

category
  : CATEGORY '{' { PushState(*context); } state_list shader_items '}' { PopState(*context); }
  ;

subshader
  : SUBSHADER '{' { PushState(*context); } subshader_body '}' { EndSubShader(*context); }
  ;

subshader_body
  : state_list pass_decl
  | subshader_body state_list pass_decl
  ;

fallback
  : FALLBACK STRING { context->shader->fallback = context->TakeText($2); }
  | FALLBACK STRING ',' NUMBER { context->shader->fallback = context->TakeText($2); }
  | FALLBACK OFF { context->shader->fallbackOff = true; }
  ;

dependency
  : DEPENDENCY STRING '=' STRING { AddDependency(*context, $2, $4); }
  ;

custom_editor
  : CUSTOMEDITOR STRING { context->shader->customEditor = context->TakeText($2); }
  ;

pass_decl
  : PASS '{' { if (!BeginPass(*context)) YYABORT; } state_list set_texture_list '}' { EndPass(*context); }
  | GRABPASS '{' { if (!BeginGrabPass(*context)) YYABORT; } grab_statements '}' { EndGrabPass(*context); }
  | USEPASS STRING { if (!AddUsePass(*context, $2)) YYABORT; }
  ;

grab_statements
  : %empty
  | grab_statements tags_block { MergeTags(context->grabPass->tags, context->pendingTags); }
  | grab_statements NAME STRING { context->grabPass->name = UpperCase(context->TakeText($3)); }
  | grab_statements STRING { context->grabPass->textureName = context->TakeText($2); }
  ;

set_texture_list
  : %empty
  | set_texture_list set_texture
  ;

set_texture
  : SETTEXTURE BRACKETED_NAME { BeginTexEnv(*context, $2); } tex_env_block_opt
  ;

tex_env_block_opt
  : %empty
  | '{' tex_env_statements '}'
  ;

tex_env_statements
  : %empty
  | tex_env_statements tex_env_statement
  ;

tex_env_statement
  : TEX_CONSTANTCOLOR colour { SetTexEnvConstantColor(*context, $2); }
  | COMBINE combiner { context->texEnvs.back().colorCombiner = $2; context->texEnvs.back().alphaCombiner = $2; }
  | COMBINE combiner ',' combiner
    { context->texEnvs.back().colorCombiner = $2; context->texEnvs.back().alphaCombiner = $4 | 0x00040004u; }
  | MATRIX BRACKETED_NAME { SetTexEnvMatrix(*context, $2); }
  ;

combiner_source
  : COMBINER_SOURCE { $$ = $1; }
  | TEX_ONE '-' COMBINER_SOURCE { $$ = $3 + 8; }
  ;

scale
  : %empty { $$ = 1; }
  | DOUBLE { $$ = 2; }
  | QUAD { $$ = 4; }
  ;

combiner
  : combiner_source scale { $$ = MakeCombinerCode($1, 0, 0, $2); }
  | combiner_source '*' combiner_source scale { $$ = MakeCombinerCode($1, 1, $3, $4); }
  | combiner_source '+' combiner_source scale { $$ = MakeCombinerCode($1, 2, $3, $4); }
  | combiner_source '-' combiner_source scale { $$ = MakeCombinerCode($1, 4, $3, $4); }
  | combiner_source '+' '-' combiner_source scale
    { $$ = MakeCombinerCode($1, 2, $4, $5); context->Warning("Support for SetTexture combiner +- has been removed"); }
  | combiner_source DOT3 combiner_source scale
    { $$ = MakeCombinerCode($1, 2, $3, $4); context->Warning("Support for SetTexture combiner dot3 has been removed"); }
  | combiner_source DOT3RGBA combiner_source scale
    { $$ = MakeCombinerCode($1, 2, $3, $4); context->Warning("Support for SetTexture combiner dot3rgba has been removed"); }
  | combiner_source LERP '(' COMBINER_SOURCE ')' combiner_source scale { $$ = MakeCombinerCode($1, 0x80 + $4, $6, $7); }
  | combiner_source '*' combiner_source '+' combiner_source scale { $$ = MakeCombinerCode($1, 0xA0 + $3, $5, $6); }
  | combiner_source '*' combiner_source '+' '-' combiner_source scale
    { $$ = MakeCombinerCode($1, 0xA0 + $3, $6, $7); context->Warning("Support for SetTexture combiner *+- has been removed"); }
  | combiner_source '*' combiner_source '-' combiner_source scale
    { $$ = MakeCombinerCode($1, 0xA0 + $3, $5, $6); context->Warning("Support for SetTexture combiner *- has been removed"); }
  ;

tags_block
  : TAGS '{' { context->pendingTags.clear(); } tag_pairs '}'
  ;

tag_pairs
  : %empty
  | tag_pairs IDENTIFIER '=' IDENTIFIER { SetPendingTag(*context, $2, $4); }
  | tag_pairs STRING '=' STRING { SetPendingTag(*context, $2, $4); }
  ;

state_list
  : %empty
  | state_list state_statement
  ;

state_statement
  : LOD NUMBER { Top(*context).lod = TruncateNumber($2); }
  | NAME STRING { Top(*context).name = UpperCase(context->TakeText($2)); }
  | tags_block { MergeTags(Top(*context).tags, context->pendingTags); }
  | BINDCHANNELS '{' { context->freshBindings.Reset(); } bindings '}'
    { Top(*context).block.channels.Merge(context->freshBindings); }
  | MATERIAL '{' material_statements '}'
  | FOG '{' fog_statements '}'
  | STENCIL '{' stencil_statements '}'
  | COLOR colour { Block(*context).color = ToColor($2); }
  | LIGHTING switch { Block(*context).lighting = $2 != 0; }
  | SEPARATESPECULAR switch { Block(*context).separateSpecular = $2 != 0; }
  | ALPHATOMASK switch_or_property { Block(*context).alphaToMask = ToValue($2); }
  | ZWRITE switch_or_property { Block(*context).depthWrite = ToValue($2); }
  | ZTEST comparison { Block(*context).depthComparison = ToValue($2); }
  | ZTEST ON { Block(*context).depthComparison = PassStateValue::Literal(4); }
  | ZTEST OFF { Block(*context).depthComparison = PassStateValue::Literal(0); }
  | COLORMATERIAL COLOR_MATERIAL_MODE { Block(*context).colorMaterialMode = $2; }
  | COLORMASK mask { Block(*context).colorWriteMask = ToValue($2); }
  | ALPHATEST comparison value_or_property
    { Block(*context).alphaTestComparison = static_cast<int32_t>($2.value);
      Block(*context).alphaTestReference = ToValue($3); }
  | ALPHATEST ON value_or_property
    { Block(*context).alphaTestComparison = 4; Block(*context).alphaTestReference = ToValue($3); }
  | ALPHATEST OFF { Block(*context).alphaTestComparison = 0; }
  | CULL cull_operand { Block(*context).cullMode = ToValue($2); }
  | CULL OFF { Block(*context).cullMode = PassStateValue::Literal(0); }
  | BLEND factor factor { SetBlend(*context, $2, $3, $2, $3); }
  | BLEND factor factor ',' factor factor { SetBlend(*context, $2, $3, $5, $6); }
  | BLEND OFF { SetBlend(*context, QfValue{1, -1}, QfValue{0, -1}, QfValue{1, -1}, QfValue{0, -1}); }
  | BLENDOP operation { Block(*context).blendOperation = Block(*context).blendOperationAlpha = ToValue($2); }
  | BLENDOP operation ',' operation
    { Block(*context).blendOperation = ToValue($2); Block(*context).blendOperationAlpha = ToValue($4); }
  | OFFSET value_or_property ',' value_or_property
    { Block(*context).offsetFactor = ToValue($2); Block(*context).offsetUnits = ToValue($4); }
  | GPUPROGRAMID NUMBER { Block(*context).gpuProgramID = TruncateNumber($2); }
  | program
  ;

bindings
  : binding
  | bindings binding
  ;

binding
  : BIND STRING ',' CHANNEL_NAME { AddChannelBinding(*context, context->freshBindings, $2, $4, true); }
  ;

material_statements
  : %empty
  | material_statements AMBIENT colour { Block(*context).materialAmbient = ToColor($3); }
  | material_statements DIFFUSE colour { Block(*context).materialDiffuse = ToColor($3); }
  | material_statements SPECULAR colour { Block(*context).materialSpecular = ToColor($3); }
  | material_statements EMISSION colour { Block(*context).materialEmission = ToColor($3); }
  | material_statements SHININESS value_or_property { Block(*context).shininess = ToValue($3); }
  ;

fog_statements
  : %empty
  | fog_statements COLOR colour { Block(*context).fogColor = ToColor($3); }
  | fog_statements MODE FOG_MODE { Block(*context).fogMode = $3; }
  | fog_statements DENSITY value_or_property { Block(*context).fogDensity = ToValue($3); }
  | fog_statements RANGE value_or_property ',' value_or_property
    { Block(*context).fogStart = ToValue($3); Block(*context).fogEnd = ToValue($5); }
  ;

stencil_statements
  : %empty
  | stencil_statements REF value_or_property { Block(*context).stencilReference = ToValue($3); }
  | stencil_statements READMASK value_or_property { Block(*context).stencilReadMask = ToValue($3); }
  | stencil_statements WRITEMASK value_or_property { Block(*context).stencilWriteMask = ToValue($3); }
  | stencil_statements COMP comparison { Block(*context).stencil.comparison = ToValue($3); }
  | stencil_statements PASS stencil_op { Block(*context).stencil.pass = ToValue($3); }
  | stencil_statements FAIL stencil_op { Block(*context).stencil.fail = ToValue($3); }
  | stencil_statements ZFAIL stencil_op { Block(*context).stencil.depthFail = ToValue($3); }
  | stencil_statements COMPFRONT comparison { Block(*context).stencilFront.comparison = ToValue($3); }
  | stencil_statements PASSFRONT stencil_op { Block(*context).stencilFront.pass = ToValue($3); }
  | stencil_statements FAILFRONT stencil_op { Block(*context).stencilFront.fail = ToValue($3); }
  | stencil_statements ZFAILFRONT stencil_op { Block(*context).stencilFront.depthFail = ToValue($3); }
  | stencil_statements COMPBACK comparison { Block(*context).stencilBack.comparison = ToValue($3); }
  | stencil_statements PASSBACK stencil_op { Block(*context).stencilBack.pass = ToValue($3); }
  | stencil_statements FAILBACK stencil_op { Block(*context).stencilBack.fail = ToValue($3); }
  | stencil_statements ZFAILBACK stencil_op { Block(*context).stencilBack.depthFail = ToValue($3); }
  ;

value_or_property
  : NUMBER { $$ = QfValue{$1, -1}; }
  | BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  ;

factor
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | BLEND_FACTOR { $$ = QfValue{static_cast<float>($1), -1}; }
  ;

operation
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | BLEND_OPERATION { $$ = QfValue{static_cast<float>($1), -1}; }
  ;

mask
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | COLOR_MASK_VALUE { $$ = QfValue{static_cast<float>($1), -1}; }
  | OFF { $$ = QfValue{0, -1}; }
  ;

comparison
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | COMPARE_FUNCTION { $$ = QfValue{static_cast<float>($1), -1}; }
  ;

stencil_op
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | STENCIL_OPERATION { $$ = QfValue{static_cast<float>($1), -1}; }
  ;

cull_operand
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | CULL_MODE { $$ = QfValue{static_cast<float>($1), -1}; }
  ;

switch_or_property
  : BRACKETED_NAME { $$ = PropertyValue(*context, $1); }
  | ON { $$ = QfValue{1, -1}; }
  | OFF { $$ = QfValue{0, -1}; }
  ;

switch
  : ON { $$ = 1; }
  | OFF { $$ = 0; }
  ;

colour
  : '(' value_or_property ',' value_or_property ',' value_or_property ')'
    { $$ = QfColor{{$2, $4, $6, QfValue{1, -1}}, -1}; }
  | '(' value_or_property ',' value_or_property ',' value_or_property ',' value_or_property ')'
    { $$ = QfColor{{$2, $4, $6, $8}, -1}; }
  | BRACKETED_NAME { $$ = QfColor{{{0, -1}, {0, -1}, {0, -1}, {0, -1}}, PropertyValue(*context, $1).property}; }
  ;

program
  : PROGRAM STRING '{' { context->currentProgram = new ParsedProgram(); } subprograms '}' { EndProgram(*context, $2); }
  ;

subprograms
  : %empty
  | subprograms subprogram
  ;

subprogram
  : subprogram_head subprogram_statements '}' { EndSubProgram(*context); }
  ;

subprogram_head
  : SUBPROGRAM STRING '{' { BeginSubProgram(*context, $2); }
  | SUBPROGRAM '{' { BeginSubProgram(*context, nullptr); }
  ;

subprogram_statements
  : %empty
  | subprogram_statements subprogram_statement
  ;

subprogram_statement
  : STRING { SetProgramText(*context, $1); }
  | KEYWORDS '{' { context->keywordNames.clear(); } keyword_names '}' { SetProgramKeywords(*context); }
  | BIND STRING CHANNEL_NAME { AddProgramBinding(*context, $2, $3); }
  | FLOAT NUMBER BRACKETED_NAME { AddValueParameter(*context, kParamFloat, $2, $3, 1); }
  | VECTOR NUMBER BRACKETED_NAME { AddValueParameter(*context, kParamFloat, $2, $3, 4); }
  | VECTOR NUMBER BRACKETED_NAME NUMBER { AddValueParameter(*context, kParamFloat, $2, $3, $4); }
  | SCALARINT NUMBER BRACKETED_NAME { AddValueParameter(*context, kParamInt, $2, $3, 1); }
  | SCALARBOOL NUMBER BRACKETED_NAME { AddValueParameter(*context, kParamBool, $2, $3, 1); }
  | SCALARHALF NUMBER BRACKETED_NAME { AddValueParameter(*context, kParamHalf, $2, $3, 1); }
  | SCALARSHORT NUMBER BRACKETED_NAME { AddValueParameter(*context, kParamShort, $2, $3, 1); }
  | VECTORINT NUMBER BRACKETED_NAME NUMBER { AddValueParameter(*context, kParamInt, $2, $3, $4); }
  | VECTORBOOL NUMBER BRACKETED_NAME NUMBER { AddValueParameter(*context, kParamBool, $2, $3, $4); }
  | VECTORHALF NUMBER BRACKETED_NAME NUMBER { AddValueParameter(*context, kParamHalf, $2, $3, $4); }
  | VECTORSHORT NUMBER BRACKETED_NAME NUMBER { AddValueParameter(*context, kParamShort, $2, $3, $4); }
  | MATRIX NUMBER BRACKETED_NAME { AddMatrixParameter(*context, kParamFloat, $2, $3, 4); }
  | MATRIX NUMBER BRACKETED_NAME NUMBER { AddMatrixParameter(*context, kParamFloat, $2, $3, $4); }
  | MATRIXHALF NUMBER BRACKETED_NAME { AddMatrixParameter(*context, kParamHalf, $2, $3, 4); }
  | MATRIXHALF NUMBER BRACKETED_NAME NUMBER { AddMatrixParameter(*context, kParamHalf, $2, $3, $4); }
  | SETTEXTURE NUMBER BRACKETED_NAME TEXTURE_DIMENSION { AddTextureParameter(*context, $2, $3, $4, $2); }
  | SETTEXTURE NUMBER BRACKETED_NAME TEXTURE_DIMENSION NUMBER { AddTextureParameter(*context, $2, $3, $4, $5); }
  | SETTEXTURE BRACKETED_NAME TEXTURE_DIMENSION { AddTextureParameter(*context, -1, $2, $3, -1); }
  | CONSTBUFFER STRING NUMBER { AddConstantBuffer(*context, $2, $3); }
  | BINDCB STRING NUMBER { AddConstantBufferBinding(*context, $2, $3); }
  | SETBUFFER NUMBER BRACKETED_NAME { AddBufferParameter(*context, $2, $3); }
  ;

keyword_names
  : %empty
  | keyword_names STRING { context->keywordNames.push_back(context->TakeText($2)); }
  ;

%%
