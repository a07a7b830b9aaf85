/*
 * Turns parsed sub-programs into the Programs a pass draws with, and picks one sub-program per
 * stage each time the pass is applied. At build time each stage goes through BuildProgram,
 * BuildSubProgram and AddPassProgram; FinishPassPrograms comes last, because it needs the failures
 * of all stages gathered in the PassRenderState. At draw time ResolvePassPrograms asks each
 * Program for a variant, records a failure in every stage and starts over. When no usable choice
 * is left, the error shader's programs fill the slots.
 */
#include "Runtime/Shaders/Quillform/PassPrograms.h"

#include <algorithm>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Quillform/ParsedShader.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Quillform/ShaderStateStack.h"
#include "Runtime/Shaders/Shader.h"

namespace Quillform
{
namespace
{
constexpr int kRendererAcceptsAll = 4;
constexpr int kRendererNoParameters = 15;
constexpr int kKeywordShadowsNative = 11;
// Counted over one whole resolve, not per stage, since each failure sends the search back to the
// first stage.
constexpr int kMaxVariantRetries = 10;
constexpr int kCombinedProgramKind = 6;

// Without a device the renderer counts as 0, which matches neither of the special renderers above,
// so the ordinary build path is taken.
int CurrentRenderer() { return IsGfxDevice() ? GetGfxDevice().GetRenderer() : 0; }

void AddValues(GpuProgramParameters& params, const std::vector<ValueParameter>& values,
               const std::vector<MatrixParameter>& matrices, int constantBuffer, PassPropertySet& names)
{
  for (const ValueParameter& value : values)
    params.AddVectorParam(value.name.c_str(), value.registerIndex, value.baseType, value.componentCount,
                          constantBuffer, &names);
  for (const MatrixParameter& matrix : matrices)
    params.AddMatrixParam(matrix.name.c_str(), matrix.registerIndex, matrix.baseType, matrix.rowCount, 4,
                          constantBuffer, &names);
}

// The bind index of the last binding named like the buffer, or -1.
int BindIndexOf(const ParsedSubProgram& parsed, const std::string& name)
{
  int index = -1;
  for (const ConstantBufferBinding& binding : parsed.constantBufferBindings)
    if (binding.name == name)
      index = binding.bindIndex;
  return index;
}

void LogUnrecognisedText(Shader* shader)
{
  // The shader is being built: its name is the one its text declares.
  const char* name = shader != nullptr ? CurrentShaderName().c_str() : "<unknown shader>";
  const std::string message = "Failed to create a shader variant in '" + std::string(name) +
                              "'. You probably have precompiled shader asset from an old Kyvex version.";
  LogMessage(message.c_str(), 0, "", 0, 512, shader != nullptr ? shader->GetInstanceID() : 0);
}

// Both sets go to the program of every stage, not just the one that failed: the stages are drawn
// together, so a keyword set that one of them cannot serve has to be ruled out for the others too.
void RecordFailure(PassRenderState& state, const ShaderKeywordSet& requested, const ShaderKeywordSet& actual)
{
  for (Program* program : state.programs)
  {
    if (program == nullptr)
      continue;
    program->AddFailedKeywordSet(requested);
    program->AddFailedKeywordSet(actual);
  }
}

// The error shader's first sub-program per stage; false when it has no pass.
bool UseErrorShaderPrograms(SubProgram* subPrograms[kShaderStageCount])
{
  // Cleared first, so that a stage the error shader lacks stays null instead of keeping a choice
  // from the failed attempt.
  std::fill(subPrograms, subPrograms + kShaderStageCount, nullptr);
  Shader::GetDefault();
  const RuntimeShader* errorShader = Shader::GetDefaultRuntimeShader();
  const SubShader* subShader = errorShader != nullptr ? errorShader->GetActiveSubShader() : nullptr;
  if (subShader == nullptr || subShader->passes.empty())
  {
    LogMessageOnce("The error shader has no pass to draw with: draws that need it are skipped", 1, 0);
    return false;
  }
  const PassRenderState& errorState = subShader->passes[0]->state;
  for (int stage = 0; stage < kShaderStageCount; ++stage)
  {
    const Program* program = errorState.programs[stage];
    if (program == nullptr || program->GetSubProgramCount() == 0)
      continue;
    // Taken whatever the current keywords are. It is compiled here because it does not come
    // through ChooseSubProgram.
    subPrograms[stage] = program->GetSubProgram(0);
    subPrograms[stage]->EnsureCompiled();
  }
  return true;
}
} // namespace

SubProgram* BuildSubProgram(const ParsedSubProgram& parsed, PassPropertySet& passProperties)
{
  auto* subProgram = new SubProgram(parsed.text, &passProperties);
  subProgram->keywords = parsed.keywords;
  // For this renderer the sub-program carries just its text and keywords; channels and parameters
  // from the parsed data are not added.
  if (CurrentRenderer() == kRendererNoParameters)
    return subProgram;
  // Channels already present after construction win over the parsed ones. If both are empty, a
  // single (0, 0) binding is added so that the mask is not left at zero.
  if (subProgram->channels.targetMask == 0)
  {
    subProgram->channels = parsed.channels;
    if (subProgram->channels.targetMask == 0)
      subProgram->channels.Add(0, 0);
  }
  GpuProgramParameters& params = subProgram->params;
  // The -1 marks values that belong to no constant buffer; the loop below passes the index of the
  // buffer just added instead.
  AddValues(params, parsed.values, parsed.matrices, -1, passProperties);
  for (const ConstantBuffer& buffer : parsed.constantBuffers)
  {
    // Rounded up to a multiple of 16 bytes: 20 becomes 32, 16 stays 16. The parameters and the
    // device are given the same rounded size, so the two agree.
    const int size = (buffer.size + 15) / 16 * 16;
    const int index = params.AddConstantBuffer(buffer.name.c_str(), size, BindIndexOf(parsed, buffer.name));
    if (IsGfxDevice())
      GetGfxDevice().RegisterConstantBuffer(FastPropertyName::GetOrCreateIndex(buffer.name.c_str()), size);
    AddValues(params, buffer.values, buffer.matrices, index, passProperties);
  }
  params.MakeReady();
  for (const TextureParameter& texture : parsed.textures)
    params.AddTextureParam(texture.name.c_str(), texture.textureIndex, texture.samplerIndex, texture.dimension,
                           &passProperties);
  // Needing exactly as many textures as there are units is still fine; one more, such as 17 on a
  // device with 16, marks the GPU program as unsupported. The sub-program itself is still
  // returned.
  if (subProgram->gpuProgram != nullptr &&
      static_cast<int>(params.GetTextureParams().size()) > GetGpuCaps().maxTextureImageUnits)
    subProgram->gpuProgram->SetNotSupported();
  for (const BufferParameter& buffer : parsed.buffers)
    params.AddBufferParam(buffer.index, buffer.name.c_str(), 0, &passProperties);
  return subProgram;
}

// The result can hold fewer variants than were parsed, even none, because rejected ones are
// skipped and not replaced by a placeholder.
Program* BuildProgram(const ParsedProgram& parsed, int stage, int gpuProgramID, PassPropertySet& passProperties,
                      Shader* shader)
{
  auto* program = new Program(static_cast<int>(parsed.subPrograms.size()), stage);
  program->SetProgramID(gpuProgramID);
  const int renderer = CurrentRenderer();
  bool first = true;
  for (const ParsedSubProgram* parsedSub : parsed.subPrograms)
  {
    // The flag is used up by the first parsed entry even if that entry is skipped below. Later
    // variants are added without being compiled here.
    const bool isFirst = first;
    first = false;
    if (renderer != kRendererAcceptsAll && parsedSub->keywords.IsEnabled(kKeywordShadowsNative) &&
        !GetGpuCaps().hasNativeShadowMap)
      continue;
    // With no device there is nothing to check the text against, so it counts as accepted. Result
    // 1 drops the variant silently, result 2 drops it with a log message.
    const int check = IsGfxDevice() ? CheckGpuProgramText(GetGfxDevice(), parsedSub->text.c_str()) : 0;
    if (check == 1)
      continue;
    if (check == 2)
    {
      LogUnrecognisedText(shader);
      continue;
    }
    SubProgram* subProgram = BuildSubProgram(*parsedSub, passProperties);
    if (isFirst)
      subProgram->EnsureCompiled();
    program->AddSubProgram(subProgram);
  }
  return program;
}

// The reference taken here is the one ~PassRenderState releases. The slot is overwritten without
// releasing an earlier program, so it is expected to be empty. An invalid program gets no
// reference and leaves its slot null.
void AddPassProgram(PassRenderState& state, int stage, Program* program)
{
  if (program == nullptr)
    return;
  if (!program->IsValid())
  {
    state.hasInvalidProgram = true;
    return;
  }
  // Failures known from building are collected across stages, which lets FinishPassPrograms apply
  // one stage's failures to the others.
  const std::vector<ShaderKeywordSet>& failed = program->GetFailedKeywordSets();
  state.failedKeywordSets.insert(state.failedKeywordSets.end(), failed.begin(), failed.end());
  program->AddRef();
  state.programs[stage] = program;
  program->UpdateShadowKeywordFlag();
}

// Call it after every stage has been added. Removing variants can leave a program with nothing
// usable, so validity is tested again afterwards.
void FinishPassPrograms(PassRenderState& state)
{
  if (state.failedKeywordSets.empty())
    return;
  for (Program* program : state.programs)
  {
    if (program == nullptr)
      continue;
    program->RemoveFailedVariants(state.failedKeywordSets);
    if (!program->IsValid())
      state.hasInvalidProgram = true;
  }
}

bool ResolvePassPrograms(PassRenderState& state, Shader* shader, Pass&, SubProgram* subPrograms[kShaderStageCount],
                         const ShaderKeywordSet& keywords)
{
  std::fill(subPrograms, subPrograms + kShaderStageCount, nullptr);
  int failures = 0;
  bool failed = false;
  for (int stage = 0; stage < kShaderStageCount; ++stage)
  {
    Program* program = state.programs[stage];
    if (program == nullptr)
      continue;
    ShaderKeywordSet actual;
    int status = Program::kStatusDone;
    subPrograms[stage] = program->ChooseSubProgram(keywords, actual, status);
    // A null sub-program with any other status is accepted as the answer for that stage; only a
    // retry request counts as a failure.
    if (status != Program::kStatusRetry)
      continue;
    RecordFailure(state, keywords, actual);
    // Choices already made for earlier stages were for keywords now marked as failed, so they are
    // thrown away. Setting stage to -1 makes the loop's increment restart at 0. The tenth failure
    // gives up instead.
    std::fill(subPrograms, subPrograms + kShaderStageCount, nullptr);
    if (++failures < kMaxVariantRetries)
      stage = -1;
    else
      failed = true;
  }
  // The programs' new failures are merged into the pass and pruned from every stage. If that
  // leaves a stage invalid, the choice just made is dropped in favour of the error shader, even
  // though the loop ended well.
  if (failures > 0)
  {
    for (const Program* program : state.programs)
      if (program != nullptr)
      {
        const std::vector<ShaderKeywordSet>& sets = program->GetFailedKeywordSets();
        state.failedKeywordSets.insert(state.failedKeywordSets.end(), sets.begin(), sets.end());
      }
    FinishPassPrograms(state);
    failed = failed || state.hasInvalidProgram;
  }
  if (!failed)
  {
    const SubProgram* fragment = subPrograms[kShaderStageFragment];
    // A fragment program of the combined kind with no vertex sub-program beside it is not drawn
    // with. This is the one way to reach the error shader without a recorded failure.
    const bool combinedWithoutVertex = subPrograms[kShaderStageVertex] == nullptr && fragment != nullptr &&
                                       fragment->gpuProgram != nullptr &&
                                       fragment->gpuProgram->GetImplType() == kCombinedProgramKind;
    if (!combinedWithoutVertex)
      return true;
  }
  if (!UseErrorShaderPrograms(subPrograms))
    return false;
  // Recorded failures mean variants were lost, so the sub-shader choice is queued for another
  // check; otherwise the shader is queued for the default shader.
  if (failures > 0)
    Shader::QueueForSubShaderCheck(shader);
  else
    Shader::QueueForDefaultShader(shader);
  return true;
}
} // namespace Quillform
