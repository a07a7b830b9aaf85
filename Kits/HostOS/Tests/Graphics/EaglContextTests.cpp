/*
 * Checks offscreen GL rendering into a view's layer and the PNG code that stores the result. The
 * fixture makes a GLES3 context current for each test; a test then gives a renderbuffer the
 * layer's storage, draws, and presents, which copies the pixels into the layer's frontBuffer as an
 * Image. The image tests need no context and work on files and bytes alone. GL calls act on
 * whichever context is current, so the context has to be set before any of them.
 */
#include "Kits/HostOS/Graphics/EaglContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "Kits/HostOS/Tests/Support/TempFolder.h"
#include "Kits/HostOS/Views/View.h"

// Mesa keeps process-wide driver state for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its C name and reads one pattern per line. It holds for the
  // whole test program, not just for the tests in this file.
  return "leak:libEGL_mesa\nleak:libGLX_mesa\nleak:_dri.so\nleak:libglapi\nleak:libLLVM\n";
}

namespace hostos {
namespace {

// Holds one context and one framebuffer and renderbuffer pair per test. If SetUp fails on an
// ASSERT, GoogleTest skips the test body, so the tests may use context without checking it.
class EaglTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context = EaglContext::create(RenderingApi::GLES3, nullptr, &error);
    ASSERT_TRUE(context) << error;
    ASSERT_TRUE(EaglContext::setCurrentContext(context.get()));
  }
  // Clears the current context before the fixture's shared_ptr releases it.
  void TearDown() override { EaglContext::setCurrentContext(nullptr); }
  // Binds a framebuffer whose colour is storage of the view's layer.
  void AttachLayerStorage(View& view) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Storage goes to the renderbuffer bound just above, with its size taken from the layer. It
    // has to exist before the completeness check below, since an attachment without storage leaves
    // the framebuffer incomplete.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(view.layer()));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }
  void DeleteLayerStorage() {
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
  }
  std::shared_ptr<EaglContext> context;
  GLuint framebuffer = 0, renderbuffer = 0;
};

TEST_F(EaglTest, DefaultFramebufferIsCompleteAndContextsShareObjectsInTheirGroup) {
  EXPECT_EQ(EaglContext::currentContext(), context.get());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // glGenTextures only reserves a name; glIsTexture answers true once the name has been bound.
  // Without this bind the sibling's check below would fail even with sharing in place.
  glBindTexture(GL_TEXTURE_2D, texture);

  // The sibling joins the group although it asks for GLES2 and the group began with a GLES3
  // context. The stranger gets no sharegroup and so must not see the texture.
  auto sibling = EaglContext::create(RenderingApi::GLES2, context->sharegroup());
  auto stranger = EaglContext::create(RenderingApi::GLES2);
  ASSERT_TRUE(sibling && stranger);
  EXPECT_EQ(sibling->sharegroup(), context->sharegroup());
  ASSERT_TRUE(EaglContext::setCurrentContext(sibling.get()));
  EXPECT_TRUE(glIsTexture(texture));
  ASSERT_TRUE(EaglContext::setCurrentContext(stranger.get()));
  EXPECT_FALSE(glIsTexture(texture));
  ASSERT_TRUE(EaglContext::setCurrentContext(nullptr));
  EXPECT_EQ(EaglContext::currentContext(), nullptr);
}

TEST_F(EaglTest, PresentKeepsTheLastFrameAtTheLayersPixelSizeAndWritesPng) {
  View view(makeRect(0, 0, 8, 4));
  // 8x4 points at a scale of 2 give storage of 16x8 pixels, the size checked on the front buffer
  // below.
  view.setContentScaleFactor(2);
  AttachLayerStorage(view);

  // Red everywhere, green in the top half (GL's y runs upwards).
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // Rows 4 to 7 are the upper half in GL's coordinates. In the presented Image row 0 is the top,
  // so the green must turn up there, which shows that present flips the rows.
  glScissor(0, 4, 16, 4);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  ASSERT_TRUE(context->presentRenderbuffer());

  const Image& frame = view.layer().frontBuffer;
  ASSERT_EQ(frame.width, 16);
  ASSERT_EQ(frame.height, 8);
  // pixel(x, y) points at four bytes in RGBA order, so index 1 is green and index 0 is red.
  EXPECT_EQ(frame.pixel(0, 0)[1], 255) << "top row is green";
  EXPECT_EQ(frame.pixel(15, 7)[0], 255) << "bottom row is red";
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), framebuffer) << "present restores the binding";

  hostos_test::TempFolder folder;
  std::string error;
  ASSERT_TRUE(writePng(frame, folder.file("frame.png"), error)) << error;
  Image reread;
  ASSERT_TRUE(readPng(folder.file("frame.png"), reread, error)) << error;
  // Comparing the whole buffer shows that the PNG keeps each channel of each pixel, alpha
  // included.
  EXPECT_EQ(reread.rgba, frame.rgba);
  context->detachDrawable();
  EXPECT_FALSE(context->presentRenderbuffer()) << "the layer's storage was taken back";
  DeleteLayerStorage();
}

// A frame cleared with an almost transparent colour (a camera's default
// background has alpha 5/255): an opaque layer's front buffer shows its
// colour at full alpha, as a screen does; a layer that is not opaque keeps
// the alpha for what composites it.
TEST_F(EaglTest, AnOpaqueLayerShowsTheFrameWithoutItsAlpha) {
  for (const bool opaque : {true, false}) {
    View view(makeRect(0, 0, 4, 4));
    view.layer().opaque = opaque;
    AttachLayerStorage(view);
    // Colours written as n / 255 land on exact 8-bit values, so the checks below can compare
    // without a tolerance.
    glClearColor(49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 5 / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(context->presentRenderbuffer());

    const uint8_t* pixel = view.layer().frontBuffer.pixel(2, 1);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{49, 77, 121})) << "opaque " << opaque;
    // For the opaque layer only alpha changes, from 5 to 255. The colour bytes stay as cleared in
    // both passes and are not scaled by alpha.
    EXPECT_EQ(pixel[3], opaque ? 255 : 5) << "opaque " << opaque;
    // The next pass generates new names into the same two members, so this pass has to give its
    // storage and objects back first.
    context->detachDrawable();
    DeleteLayerStorage();
  }
}

// Each refused call returns false rather than leaving the layer with odd storage: no renderbuffer
// bound, nothing to present, a width of zero, and a width of 1e9 that no renderbuffer can have.
TEST_F(EaglTest, StorageNeedsABoundRenderbufferAndAUsableSize) {
  Layer layer;
  layer.bounds = makeRect(0, 0, 4, 4);
  // Binding 0 unbinds the renderbuffer, so the layer's usable 4x4 size cannot help here.
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  EXPECT_FALSE(context->renderbufferStorageFromDrawable(layer));
  EXPECT_FALSE(context->presentRenderbuffer());
  // This local name hides the fixture's member, so the test deletes it itself at the end.
  GLuint renderbuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  layer.bounds = makeRect(0, 0, 0, 4);
  EXPECT_FALSE(context->renderbufferStorageFromDrawable(layer));
  layer.bounds = makeRect(0, 0, 1e9, 4);
  EXPECT_FALSE(context->renderbufferStorageFromDrawable(layer));
  glDeleteRenderbuffers(1, &renderbuffer);
}

TEST(ImageTest, PngErrorsAreReported) {
  hostos_test::TempFolder folder;
  folder.write("bad.png", "not a png");
  Image image;
  std::string error;
  EXPECT_FALSE(readPng(folder.file("bad.png"), image, error));
  EXPECT_FALSE(error.empty());
  // An image without pixels is refused instead of being written as an empty file.
  EXPECT_FALSE(writePng(Image{}, folder.file("empty.png"), error));
  Image one{1, 1, {1, 2, 3, 4}};
  // The folder "missing" was not created, and writePng reports that instead of creating it.
  EXPECT_FALSE(writePng(one, folder.file("missing/one.png"), error));
}

TEST(ImageTest, PngRoundTripsInMemoryAndRefusesHugeOrDamagedData) {
  // The last pixel has alpha 0 but colour 9, 9, 9; the round trip must keep the colour of a fully
  // transparent pixel.
  const Image image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0}};
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(encodePng(image, png, error)) << error;
  Image decoded;
  ASSERT_TRUE(decodePng(png, decoded, error)) << error;
  EXPECT_EQ(decoded.rgba, image.rgba);

  // Claim 100000 x 100000 pixels in the header, with a valid checksum.
  std::vector<uint8_t> huge = png;
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type at 4 bytes each,
  // so width sits at offset 16 and height at 20. Both are big-endian: 00 01 86 A0 is 100000.
  for (int offset : {16, 20}) {
    huge[offset] = 0x00; huge[offset + 1] = 0x01; huge[offset + 2] = 0x86; huge[offset + 3] = 0xA0;
  }
  const uLong crc = crc32(0, huge.data() + 12, 17);  // chunk type and data of IHDR
  // The checksum follows the 17 bytes it covers, 12 + 17 = 29, highest byte first. With it
  // recomputed, the decoder has to refuse the size itself and not a bad checksum.
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_FALSE(decodePng(huge, decoded, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  // 30 bytes end inside the header's checksum, which takes up offsets 29 to 32.
  EXPECT_FALSE(decodePng(std::vector<uint8_t>(png.begin(), png.begin() + 30), decoded, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace hostos
