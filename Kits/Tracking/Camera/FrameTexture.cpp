#include "Kits/Tracking/Camera/FrameTexture.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <optional>

namespace tracking
{
namespace
{
// OpenGL ES 3 adds unpack state (a bound pixel buffer, row lengths) that a
// write must not pick up; an ES 2 context has none of it.
bool IsES3(const char* version)
{
    const char* number = std::strpbrk(version, "0123456789");
    return number && *number >= '3';
}

// Sets an unpack parameter for the write and puts the context's value back after it.
class UnpackParameter
{
public:
    UnpackParameter(GLenum name, GLint value) : m_Name(name)
    {
        glGetIntegerv(name, &m_Saved);
        if (m_Saved != value)
            glPixelStorei(name, value);
    }
    ~UnpackParameter()
    {
        GLint now = 0;
        glGetIntegerv(m_Name, &now);
        if (now != m_Saved)
            glPixelStorei(m_Name, m_Saved);
    }

private:
    GLenum m_Name;
    GLint m_Saved = 0;
};
}  // namespace

bool WriteFrameToTexture(const Image& frame, unsigned texture)
{
    // GL would read width x height x 3 bytes whatever the frame holds.
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() != size_t(frame.width) * frame.height * 3)
        return false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version)
        return false;  // no context: a Metal device, or none yet
    GLint bound = 0, pixelBuffer = 0;
    bool written = false;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    {
        UnpackParameter alignment(GL_UNPACK_ALIGNMENT, 1);
        std::optional<UnpackParameter> rowLength, skipRows, skipPixels;
        if (IsES3(version))
        {
            glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &pixelBuffer);
            if (pixelBuffer)
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            rowLength.emplace(GL_UNPACK_ROW_LENGTH, 0);
            skipRows.emplace(GL_UNPACK_SKIP_ROWS, 0);
            skipPixels.emplace(GL_UNPACK_SKIP_PIXELS, 0);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE,
                        frame.pixels.data());
        // A texture smaller than the frame, or not RGB8, refuses the write.
        written = glGetError() == GL_NO_ERROR;
    }
    if (pixelBuffer)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(pixelBuffer));
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return written;
}
}  // namespace tracking
