// ParseShaderText on a generated shader of several megabytes (four
// sub-shaders of passes whose "gles3" sub-programs carry long program
// texts), beside the scanner alone over the same bytes. Both report bytes
// per second.
#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Quillform/ParseContext.h"
#include "Runtime/Shaders/Quillform/ParseShaderText.h"
#include "Runtime/Shaders/Quillform/QuillformLexer.h"
#include "Runtime/Shaders/Quillform/QuillformScannerSupport.h"

namespace
{
// Each round adds about 95 bytes, so one text is some 114 KB and the 32 that GeneratedShader asks
// for come to about 3.6 MB. The text must hold no double quote, because the caller puts it between
// quotes as a single string.
std::string MakeProgramText(int seed)
{
  std::string text = "#ifdef VERTEX\n";
  for (int line = 0; line < 1200; ++line)
    text += "uniform highp vec4 _Param" + std::to_string(seed * 1000 + line) +
            ";\nvoid f() { gl_Position = _Param * vec4(1.0, 0.5, 0.25, 1.0); }\n";
  return text + "#endif\n";
}

const std::string& GeneratedShader()
{
  // Built on the first call and kept, so both benchmarks read the same bytes and the building
  // stays outside their timed loops.
  static const std::string text = [] {
    std::string shader = "Shader \"Bench/Generated\" {\nProperties {\n"
                         "_MainTex (\"Base\", 2D) = \"white\" {}\n_Color (\"Tint\", Color) = (1, 1, 1, 1)\n}\n";
    for (int sub = 0; sub < 4; ++sub)
    {
      shader += "SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 200\n";
      // The seed sub * 8 + pass runs from 0 to 31, so no two passes carry the same text:
      // sub-shader 2, pass 3 has seed 19 and its names start at _Param19000.
      for (int pass = 0; pass < 8; ++pass)
      {
        shader += "Pass { Name \"P" + std::to_string(pass) +
                  "\" ZWrite On Blend SrcAlpha OneMinusSrcAlpha Cull Back\n"
                  "Program \"vp\" { SubProgram \"gles3\" { Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
                  "Bind \"vertex\" Vertex Vector 0 [_Color] Matrix 4 [_Object2World] SetTexture 0 [_MainTex] 2D 0\n\"" +
                  MakeProgramText(sub * 8 + pass) + "\" }\n SubProgram \"d3d11\" { \"skipped\" } }\n}\n";
      }
      shader += "}\n";
    }
    return shader + "Fallback \"Diffuse\"\n}\n";
  }();
  return text;
}

void StartRuntimeOnce()
{
  // The static's initialiser runs on the first call alone, so whichever benchmark comes first
  // starts the runtime. Memory is set up before the registered initialisers run.
  static bool started = [] {
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    RunInitializers();
    return true;
  }();
  (void)started;
}

void BM_ParseShaderText(benchmark::State& state)
{
  StartRuntimeOnce();
  const std::string& text = GeneratedShader();
  const Quillform::SubProgramPlatform platform{11, {"gles3", "gles"}};
  for (auto _ : state)
  {
    // A fresh error list for each parse, so nothing carries over between iterations.
    Quillform::ShaderErrors errors;
    Quillform::ParsedShader* parsed = Quillform::ParseShaderText(text.data(), text.size(), platform, errors);
    if (parsed == nullptr)
      state.SkipWithError("the generated shader was rejected");
    // Destroying the result is inside the timed loop, so the figure covers building and freeing
    // the parsed shader.
    Quillform::DestroyParsedShader(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ScanShaderText(benchmark::State& state)
{
  StartRuntimeOnce();
  const std::string& text = GeneratedShader();
  for (auto _ : state)
  {
    Quillform::ShaderErrors errors;
    // Allocator, context and lexer are made anew in each iteration, so every scan starts from the
    // same state and pays for its own set-up.
    StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
    Quillform::ParseContext context;
    context.errors = &errors;
    context.strings = &strings;
    Quillform::QuillformLexer lexer;
    lexer.BeginText(context, text.data(), text.size());
    QFSTYPE value;
    int tokens = 0;
    // Kind 0 ends the text. With no grammar here to take over the texts of names and strings, the
    // loop hands them back to the context itself.
    for (int kind; (kind = lexer.NextToken(&value)) != 0; ++tokens)
      if (kind == IDENTIFIER || kind == STRING || kind == BRACKETED_NAME)
        context.ReleaseText(value.text);
    lexer.EndText();
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ParseShaderText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanShaderText)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
