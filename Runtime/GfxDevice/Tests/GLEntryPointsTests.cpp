// The entry-point table and the extension test, with an injected lookup and
// a fake GL that serves only the strings the tests choose.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"

namespace {

std::string g_ExtensionString;
// Served one by one through FakeGetStringi, independently of g_ExtensionString, so a test can tell
// which of the two sources was read.
std::vector<std::string> g_IndexedExtensions;

const GLubyte* FakeGetString(GLenum name)
{
  return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(g_ExtensionString.c_str()) : nullptr;
}
const GLubyte* FakeGetStringi(GLenum, GLuint index)
{
  return reinterpret_cast<const GLubyte*>(g_IndexedExtensions.at(index).c_str());
}
void FakeGetIntegerv(GLenum name, GLint* value)
{
  *value = name == GL_NUM_EXTENSIONS ? static_cast<GLint>(g_IndexedExtensions.size()) : 0;
}

// Knows the names in `g_Exported`; each gets a distinct fake address.
std::set<std::string> g_Exported;
// Holds every name looked up since SetUp, found or not, so tests can check that a fallback was not
// even tried.
std::vector<std::string> g_Asked;
// Map nodes do not move, so an address stays the same for the whole run; SetUp therefore has no
// need to clear this map.
std::map<std::string, int> g_Addresses;

// The three query functions are real and served whatever g_Exported says, because the extension
// test has to call them. Every other address points at an int: it can be compared but must not be
// called.
void* FakeLookup(const char* name)
{
  g_Asked.push_back(name);
  const std::string key = name;
  if (key == "glGetString")
    return reinterpret_cast<void*>(&FakeGetString);
  if (key == "glGetStringi")
    return reinterpret_cast<void*>(&FakeGetStringi);
  if (key == "glGetIntegerv")
    return reinterpret_cast<void*>(&FakeGetIntegerv);
  if (!g_Exported.count(key))
    return nullptr;
  return &g_Addresses[key];
}

// Creates the entry if it is missing, so the result is non-null even for a name that was never
// exported.
void* AddressOf(const char* name) { return &g_Addresses[name]; }

bool Asked(const char* name)
{
  for (const std::string& asked : g_Asked)
    if (asked == name)
      return true;
  return false;
}

class GLEntryPointsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_ExtensionString.clear();
    g_IndexedExtensions.clear();
    g_Exported.clear();
    g_Asked.clear();
  }
  // Drops the arguments one test sets, so that its switch does not carry over into later tests.
  void TearDown() override { SetupCommandLine(0, nullptr); }

  void Load(int level)
  {
    // The layer gets its level before loading because the extension test chooses between the
    // single string and the indexed list by that level.
    layer.SetLevel(level);
    LoadGLEntryPoints(layer, level, &FakeLookup);
  }

  ApiLayerGLES layer;
};

TEST_F(GLEntryPointsTest, PlainNameIsNeverOverwrittenBySuffixedFallback)
{
  // Plain and suffixed forms are both exported here, so only the order of preference decides which
  // address ends up in the slot.
  g_Exported = {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT", "glBindVertexArray",
                "glBindVertexArrayOES", "glTextureStorage2DEXT", "glLabelObjectEXT"};
  g_ExtensionString = "GL_OES_vertex_array_object GL_EXT_texture_storage";
  Load(kGfxLevelES2);
  EXPECT_EQ(layer.gl.glRenderbufferStorageMultisample, AddressOf("glRenderbufferStorageMultisample"));
  EXPECT_EQ(layer.gl.glBindVertexArray, AddressOf("glBindVertexArray"));
  EXPECT_FALSE(Asked("glRenderbufferStorageMultisampleEXT"));
  // A direct-state-access slot the driver lacks takes the EXT form.
  EXPECT_EQ(layer.gl.glTextureStorage2D, AddressOf("glTextureStorage2DEXT"));
  EXPECT_EQ(layer.gl.glLabelObjectEXT, AddressOf("glLabelObjectEXT"));
  // Slots first named with a suffix are never looked up by a plain name.
  EXPECT_FALSE(Asked("glLabelObject"));
  EXPECT_EQ(layer.gl.reserved0, nullptr);
}

// A slot left empty (a function the driver lacks, or a table never
// loaded) is not called: the call does nothing, answers 0 and names the
// function once.
TEST_F(GLEntryPointsTest, AnEntryPointThatWasNotLoadedIsNeverCalled)
{
  // Just one unrelated function is exported, which leaves the slots called below empty.
  g_Exported = {"glDepthMask"};
  Load(kGfxLevelES3);
  ASSERT_EQ(layer.gl.glGetError, nullptr);
  ConsoleCapture capture;
  // Two rounds, so that a message printed on every call would show up as a duplicate.
  for (int call = 0; call < 2; ++call)
  {
    EXPECT_EQ(GLES_CALL(layer, glGetError)(), 0u);
    EXPECT_EQ(GLES_CALL(layer, glCreateProgram)(), 0u);
    GLES_CALL(layer, glDepthFunc)(GL_LESS);
  }
  const std::string text = capture.Text();
  for (const char* name : {"glGetError", "glCreateProgram", "glDepthFunc"})
  {
    const std::string line = std::string("OpenGL entry point ") + name + " was called but never loaded; the call is skipped.";
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << name;
    // Searching again from one character past the first hit finds a second copy if there is one.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << name << " is reported once";
  }
  EXPECT_EQ(text.find("glDepthMask"), std::string::npos);
}

TEST_F(GLEntryPointsTest, SuffixedFallbacksFillEmptySlots)
{
  // No plain names are exported, so each slot checked below can only be filled by a fallback.
  // glDrawBuffers has two candidates, and the EXT one must win without the NV one being asked for.
  g_Exported = {"glGenVertexArraysOES", "glDrawBuffersEXT", "glDrawBuffersNV", "glPatchParameteriEXT",
                "glTextureParameteriiEXT", "glDiscardFramebufferEXT"};
  g_ExtensionString = "GL_OES_vertex_array_object GL_EXT_draw_buffers GL_NV_draw_buffers GL_EXT_discard_framebuffer";
  Load(kGfxLevelES2);
  EXPECT_EQ(layer.gl.glGenVertexArrays, AddressOf("glGenVertexArraysOES"));
  EXPECT_EQ(layer.gl.glDrawBuffers, AddressOf("glDrawBuffersEXT"));
  EXPECT_FALSE(Asked("glDrawBuffersNV"));
  EXPECT_EQ(layer.gl.glPatchParameteri, AddressOf("glPatchParameteriEXT"));
  EXPECT_EQ(layer.gl.glTextureParameteriiv, AddressOf("glTextureParameteriiEXT"));
  // The fallback may have a different base name, not just an added suffix.
  EXPECT_EQ(layer.gl.glInvalidateFramebuffer, AddressOf("glDiscardFramebufferEXT"));
}

TEST_F(GLEntryPointsTest, NoExtensionsSwitchLoadsNoExtensionFallback)
{
  static const char* const kArguments[] = {"player", "-no-extensions"};
  SetupCommandLine(2, kArguments);
  // The functions are exported and their extensions listed, so the switch alone accounts for the
  // empty slots and for the extension test answering false.
  g_Exported = {"glBindVertexArrayOES", "glTexImage3DOES"};
  g_ExtensionString = "GL_OES_vertex_array_object GL_OES_texture_3D";
  Load(kGfxLevelES2);
  EXPECT_EQ(layer.gl.glBindVertexArray, nullptr);
  EXPECT_EQ(layer.gl.glTexImage3D, nullptr);
  EXPECT_FALSE(HasGLExtension(layer, "GL_OES_texture_3D"));
}

TEST_F(GLEntryPointsTest, ExtensionTestPerLevel)
{
  Load(kGfxLevelES2);
  struct Case { const char* list; const char* name; bool found; };
  // A match must end at a space or at the end of the string. In the third case the first hit is
  // followed by "_long", so the answer is false although the exact name comes later.
  const Case es2[] = {
      {"GL_EXT_texture_rg_extended GL_OES_x", "GL_EXT_texture_rg", false},    // prefix of a longer name
      {"GL_OES_x GL_EXT_texture_rg", "GL_EXT_texture_rg", true},              // at the very end
      {"GL_EXT_texture_rg_long GL_EXT_texture_rg", "GL_EXT_texture_rg", false},  // only the first occurrence
      {"GL_EXT_texture_rg GL_OES_x", "GL_EXT_texture_rg", true},
      {"", "GL_EXT_texture_rg", false},
  };
  for (const Case& c : es2)
  {
    // The string is changed after loading and still takes effect, since the test queries GL each
    // time.
    g_ExtensionString = c.list;
    EXPECT_EQ(HasGLExtension(layer, c.name), c.found) << c.list;
  }

  // Only the level changes; the entry points stay loaded. The single string is empty after the
  // last case, so a positive answer below must come from the indexed list, where whole names are
  // compared.
  layer.SetLevel(kGfxLevelES3);
  g_IndexedExtensions = {"GL_EXT_texture_rg_extended", "GL_OES_a", "GL_OES_b"};
  EXPECT_FALSE(HasGLExtension(layer, "GL_EXT_texture_rg"));
  EXPECT_TRUE(HasGLExtension(layer, "GL_OES_b"));
  // Each name is preceded by a space, hence the leading one.
  EXPECT_EQ(GetGLExtensionsString(layer), " GL_EXT_texture_rg_extended GL_OES_a GL_OES_b");
}

}  // namespace
