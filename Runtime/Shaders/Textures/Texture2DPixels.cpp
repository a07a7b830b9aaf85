// Texture2D pixel access for scripts and engine code, and the read-back of
// the current render target into a texture.
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Format string with one %s for the texture name. CheckHasPixelData picks it when there is no
// image data and m_IsReadable is false, which is the state UploadTexture leaves behind once it has
// released the data of an unreadable texture.
const char* const kNotReadableMessage =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
    "readable in the Texture Import Settings.";

// Renderer types whose read-back can fill an Alpha8 texture.
bool RendererReadsAlpha8(int renderer) { return renderer == 8 || renderer == 11 || renderer == 16; }

// Decides by texture format which textures ReadPixels may fill. Alpha8 also depends on the
// renderer, and a format not listed here, such as a compressed one, is refused before the image
// data is touched.
bool IsReadPixelsFormat(int format, int renderer)
{
  switch (format)
  {
  case kTexFormatRGB24:
  case kTexFormatARGB32:
  case kTexFormatARGBFloat:
  case kTexFormatRGBAHalf:
  case kTexFormatRGBAFloat: return true;
  case kTexFormatAlpha8: return RendererReadsAlpha8(renderer);
  default: return false;
  }
}

// A null colour surface and the back buffer both count as no render texture. ReadPixels uses this
// to tell whether reading outside a frame deserves a message.
bool IsRenderTextureActive(GfxDevice& device)
{
  RenderSurfaceHandle active = device.GetActiveRenderColorSurface(0);
  return active != nullptr && active != device.GetBackBufferColorSurface();
}
}  // namespace

bool Texture2D::CheckHasPixelData() const
{
  std::string text;
  if (m_TexData != nullptr)
  {
    // Image data can exist with a zero edge, so a pointer test alone is not enough: data of 0 x 16
    // has no pixel to address and is reported as degenerate.
    if (m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0)
      return true;
    text = ObjectFormat("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                        m_TexData->GetHeight());
  }
  else
    text = ObjectFormat(m_IsReadable ? "Texture '%s' has no data" : kNotReadableMessage, GetName());
  // Logged once because pixel calls tend to run in loops: filling a 256 x 256 texture with
  // SetPixel could otherwise repeat the same message 65536 times.
  LogMessageOnce(text.c_str(), kObjectLogError, GetInstanceID());
  return false;
}

// Valid indices run from 0 to count - 1, so with 6 images 5 passes and 6 fails. The operation name
// only goes into the message.
bool Texture2D::CheckImageIndex(int image, const char* operation) const
{
  // Missing data counts as zero images, so any index then fails and the callers need no null test
  // of their own after this check.
  const int count = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
  if (image >= 0 && image < count)
    return true;
  ObjectLogError(ObjectFormat("%s called on an undefined image (valid values are 0 - %d", operation, count - 1),
                 GetInstanceID());
  return false;
}

// View for reading only. Unlike GetWritableImageRef it does not make the data unique first, so a
// write through the result would also change other holders of the same data.
bool Texture2D::GetLevelImage(int image, int mip, ImageRef& out) const
{
  return m_TexData != nullptr && m_TexData->GetImageReference(out, image, mip);
}

// Writes level 0 only; the smaller levels keep their old colours until the mips are rebuilt.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
  if (!CheckHasPixelData() || !CheckImageIndex(image, "SetPixel"))
    return;
  ImageRef ref;
  // Also replaces shared data by a private copy before the write. The pixel check above has
  // already shown that m_TexData is set, so the error branch can ask it for its format.
  if (!GetWritableImageRef(ref, image, 0))
  {
    ObjectLogError(IsCompressedTextureFormat(m_TexData->GetFormat()) ? kPixelWriteFormatMessage
                                                                     : "Unable to retrieve image reference",
                   GetInstanceID());
    return;
  }
  SetImagePixel(ref, x, y, GetWrapMode() == 1, color);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                          int mip, int image)
{
  if (blockWidth == 0 || blockHeight == 0 || !CheckHasPixelData())
    return;
  // Must come before the level data is looked up and before the shifts below, since a negative or
  // too large level would give an invalid shift or address.
  if (mip < 0 || mip >= m_MipCount)
  {
    ObjectLogError("Invalid mip level", GetInstanceID());
    return;
  }
  if (!CheckImageIndex(image, "SetPixels"))
    return;
  // Has to run before GetLevelData: a pointer taken earlier would lead into the shared data, and
  // the write would show in the other textures using it.
  MakeImageDataUnique();
  // Each edge is halved per level but never drops below 1: a 256 x 4 texture at mip 3 is 32 x 1,
  // because 4 >> 3 gives 0 and is raised to 1.
  SetImagePixelBlock(m_TexData->GetLevelData(image, mip), std::max(m_TexData->GetWidth() >> mip, 1),
                     std::max(m_TexData->GetHeight() >> mip, 1), m_TexData->GetFormat(), x, y, blockWidth,
                     blockHeight, colorCount, colors);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
  if (!CheckHasPixelData() || !CheckImageIndex(image, "GetPixelBilinear"))
    return ColorRGBAf(1, 1, 1, 1);
  // Samples level 0 straight from the stored format. Nothing is written, so shared data stays
  // shared.
  return GetImagePixelBilinear(m_TexData->GetLevelData(image, 0), m_TexData->GetWidth(), m_TexData->GetHeight(),
                               m_TexData->GetFormat(), GetWrapMode() == 1, u, v);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBAf* dest, int image) const
{
  // An empty block succeeds before any check, even on a texture without data, and dest is left
  // untouched.
  if (blockWidth == 0 || blockHeight == 0)
    return true;
  if (!CheckHasPixelData())
    return false;
  if (mip < 0 || mip >= m_MipCount)
  {
    ObjectLogError("Invalid mip level", GetInstanceID());
    return false;
  }
  if (!CheckImageIndex(image, "GetPixels"))
    return false;
  // Passes the raw level with its format instead of an ImageRef, so the block reader does the
  // decoding. The level size is clamped to 1 as in SetPixels.
  return GetImagePixelBlock(m_TexData->GetLevelData(image, mip), std::max(m_TexData->GetWidth() >> mip, 1),
                            std::max(m_TexData->GetHeight() >> mip, 1), m_TexData->GetFormat(), x, y, blockWidth,
                            blockHeight, dest);
}

// Same checks in the same order as GetPixels, but with 8-bit colours as the result.
bool Texture2D::GetPixels32Rect(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBA32* dest,
                                int image) const
{
  if (blockWidth == 0 || blockHeight == 0)
    return true;
  if (!CheckHasPixelData())
    return false;
  if (mip < 0 || mip >= m_MipCount)
  {
    ObjectLogError("Invalid mip level", GetInstanceID());
    return false;
  }
  if (!CheckImageIndex(image, "GetPixels"))
    return false;
  return GetImagePixelBlock32(m_TexData->GetLevelData(image, mip), std::max(m_TexData->GetWidth() >> mip, 1),
                              std::max(m_TexData->GetHeight() >> mip, 1), m_TexData->GetFormat(), x, y, blockWidth,
                              blockHeight, dest);
}

void Texture2D::SetPixels32(int mip, const ColorRGBA32* colors, int count)
{
  ImageRef ref;
  // The view's size is meaningful only once GetWritableImageRef has succeeded, hence the order of
  // the two tests. For a 64 x 32 texture, mip 1 needs exactly 32 * 16 = 512 colours. The product
  // is taken in 64 bits so it cannot overflow, and a mismatch is ignored without a message.
  if (!GetWritableImageRef(ref, 0, mip) || int64_t(count) != int64_t(ref.GetWidth()) * ref.GetHeight())
    return;
  // Wraps the caller's array as an RGBA32 image with 4 bytes per pixel, so the blit can convert to
  // the texture's own format. The const_cast is needed only to build the view; the array is the
  // source of the copy.
  ref.BlitImage(ImageRef(ref.GetWidth(), ref.GetHeight(), ref.GetWidth() * 4, kTexFormatRGBA32,
                         const_cast<ColorRGBA32*>(colors)),
                kImageBlitCopy);
}

bool Texture2D::GetPixels32(int mip, ColorRGBA32* dest, int count) const
{
  // Checked against the level count of the data itself and refused without a message, unlike the
  // block readers, which log.
  if (m_TexData == nullptr || mip < 0 || mip >= m_TexData->GetMipCount())
    return false;
  if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
  {
    ObjectLogError(ObjectFormat("GetPixels32 called on a degenerate image (dimensions %dx%d)", m_TexData->GetWidth(),
                                m_TexData->GetHeight()),
                   GetInstanceID());
    return false;
  }
  ImageRef level;
  // Data, level and size are already checked, so false is taken to mean a compressed format that
  // has no direct pixel view.
  const bool uncompressed = GetLevelImage(0, mip, level);
  const int format = m_TexData->GetFormat();
  const int granularity = GetTextureSizeGranularity(format);
  // A compressed level is never smaller than the format's granularity: with a granularity of 8, a
  // 64 wide texture at mip 4 reads as max(4, 8) = 8 wide.
  const int width = uncompressed ? level.GetWidth() : std::max(m_TexData->GetWidth() >> mip, granularity);
  const int height = uncompressed ? level.GetHeight() : std::max(m_TexData->GetHeight() >> mip, granularity);
  // The buffer may be larger than needed but not smaller. This test must precede any write to
  // dest, the zero fill included.
  if (int64_t(count) < int64_t(width) * height)
  {
    ObjectLogError(ObjectFormat("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                count, width, height));
    return false;
  }
  ImageRef out(width, height, width * 4, kTexFormatRGBA32, dest);
  if (uncompressed)
  {
    out.BlitImage(level, kImageBlitCopy);
    return true;
  }
  // Compressed: decode what can be decoded; anything else reads as zeros
  // and fails, so no stale or uninitialised colours reach the caller.
  std::fill_n(dest, size_t(width) * height, ColorRGBA32());
  // Rounds up to a whole number of granules, as the decoder works on full blocks: width 10 with
  // granularity 4 gives (10 + 3) / 4 * 4 = 12.
  const int paddedWidth = (width + granularity - 1) / granularity * granularity;
  const int paddedHeight = (height + granularity - 1) / granularity * granularity;
  const uint8_t* levelData = m_TexData->GetLevelData(0, mip);
  // Bytes from the start of this level to the end of image 0. The size test below uses it to keep
  // the decoder from reading past image data that is too short for the padded level.
  const size_t available = m_TexData->GetImageSize() - size_t(levelData - m_TexData->GetLevelData(0, 0));
  if (!IsPVRTCTextureFormat(format) || uint64_t(CalculateImageSize(paddedWidth, paddedHeight, format)) > available)
  {
    ObjectLogError(kPixelReadFormatMessage, GetInstanceID());
    return false;
  }
  // Decoded into a temporary of the padded size because dest is only guaranteed to hold width x
  // height; the part that belongs to the level is copied out afterwards.
  Image decoded(paddedWidth, paddedHeight, kTexFormatRGBA32);
  if (!DecompressPVRTC(format, paddedWidth, paddedHeight, levelData, paddedWidth, decoded.GetImageData()))
  {
    ObjectLogError(kPixelReadFormatMessage, GetInstanceID());
    return false;
  }
  out.BlitImage(decoded.GetSubImage(0, 0, width, height), kImageBlitCopy);
  return true;
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool recalculateMipMaps)
{
  // The destination corner must lie inside the texture. A rectangle that starts inside but reaches
  // past the edge is accepted here and clipped further down.
  if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
  {
    ObjectLogError("Trying to read pixels out of bounds", GetInstanceID());
    return;
  }
  if (width < 0 || height < 0)
  {
    ObjectLogError("Negative read pixels rectangle width|height", GetInstanceID());
    return;
  }
  GfxDevice& device = GetGfxDevice();
  // Reading the system frame buffer needs an open frame, while an active render texture can be
  // read at any time. This is only a message; the call continues.
  if (!device.IsInsideFrame() && !IsRenderTextureActive(device))
    ObjectLogError("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                   GetInstanceID());
  const int count = m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
  if (image < 0 || image >= count)
  {
    ObjectLogError(ObjectFormat("ReadPixels called on undefined image %d (valid values are 0 - %d", image, count - 1),
                   GetInstanceID());
    return;
  }
  if (!IsReadPixelsFormat(m_TexData->GetFormat(), device.GetRenderer()))
  {
    ObjectLogError("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                   GetInstanceID());
    return;
  }
  ImageRef ref;
  // The view must be taken after the data is made unique, which this call does, so the read-back
  // lands in this texture's own copy.
  if (!GetWritableImageRef(ref, image, 0))
  {
    ObjectLogError("Unable to retrieve image reference", GetInstanceID());
    return;
  }
  // Cuts off the part left of the source: x = -10 with width 64 becomes x = 0 with width 54. destX
  // is unchanged, so the first pixel read lands there.
  if (x < 0)
  {
    width += x;
    x = 0;
  }
  if (y < 0)
  {
    height += y;
    y = 0;
  }
  // Clips to the room left in the destination: with level 0 being 256 wide and destX = 200, a
  // width of 100 becomes 56.
  width = std::min(width, ref.GetWidth() - destX);
  height = std::min(height, ref.GetHeight() - destY);
  // A rectangle clipped away entirely reads nothing.
  if (width <= 0 || height <= 0)
    return;
  device.ReadbackTexture(ref, x, y, width, height, destX, destY);
  // Flips only the rectangle just copied, in place; the pixels around it keep their order.
  if (flip)
    ref.GetSubImage(destX, destY, width, height).FlipImageY();
  // Must follow the flip, as the smaller levels are derived from the final content of level 0.
  if (recalculateMipMaps && HasMipMap())
    RebuildMipMap();
}
