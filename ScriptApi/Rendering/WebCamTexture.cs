using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KyvexEngine
{
    // One of the device's cameras, as WebCamTexture.devices lists them.
    [StructLayout(LayoutKind.Sequential)]
    public struct WebCamDevice
    {
        internal string m_Name;
        internal int m_Flags;  // bit 0: faces the user

        public string name { get { return m_Name; } }

        public bool isFrontFacing { get { return (m_Flags & 1) == 1; } }
    }

    // A texture showing a camera's live picture. The native texture keeps
    // the camera's name, the requested size and rate and the capture.
    public sealed class WebCamTexture : Texture
    {
        public WebCamTexture(string deviceName, int requestedWidth, int requestedHeight)
        {
            Internal_CreateWebCamTexture(this, deviceName, requestedWidth, requestedHeight, 0);
        }

        // The default camera, no size asked for.
        public WebCamTexture()
        {
            Internal_CreateWebCamTexture(this, "", 0, 0, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateWebCamTexture(WebCamTexture self, string scriptingDevice, int requestedWidth,
                                                        int requestedHeight, int maxFramerate);

        public void Play()
        {
            INTERNAL_CALL_Play(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Play(WebCamTexture self);

        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(WebCamTexture self);

        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The camera the next Play opens.
        public extern string deviceName { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern float requestedFPS { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern int requestedWidth { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern int requestedHeight { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // A new array of the available cameras.
        public static extern WebCamDevice[] devices { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The current frame, row 0 its bottom row, into a new array.
        public Color32[] GetPixels32()
        {
            return GetPixels32(null);
        }

        // The current frame into `colors` (a new array when null), which is
        // returned; null when its length is not width * height.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color32[] GetPixels32([ParameterDefault("null")] Color32[] colors);

        // Degrees the picture is turned.
        public extern int videoRotationAngle { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Whether a new frame arrived this frame.
        public extern bool didUpdateThisFrame { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
