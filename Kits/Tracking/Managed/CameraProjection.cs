using KyvexEngine;

namespace KyvexTracking
{
    // How the camera frame fills the view: scaled to cover the whole
    // viewport (keeping its aspect, the overflow cut off evenly on both
    // sides), with the projection that puts every camera-space point where
    // the frame shows it, so that content lines up with its page.
    public static class CameraProjection
    {
        // The frame's pixels per viewport pixel are 1 / Scale.
        public static float Scale(int frameWidth, int frameHeight, float viewWidth, float viewHeight)
        {
            return Mathf.Max(viewWidth / frameWidth, viewHeight / frameHeight);
        }

        // The projection (view space looking along -z, as the engine's
        // cameras) of a pinhole camera with these intrinsics (frame pixels,
        // y down) shown in a viewport of that size.
        internal static Matrix4x4 FromIntrinsics(NativeCameraIntrinsics k, float viewWidth, float viewHeight, float near,
                                                 float far)
        {
            float s = Scale(k.width, k.height, viewWidth, viewHeight);
            float fx = s * k.fx, fy = s * k.fy;
            float cx = s * (k.cx - k.width * 0.5f) + viewWidth * 0.5f;
            float cy = s * (k.cy - k.height * 0.5f) + viewHeight * 0.5f;
            var m = new Matrix4x4();
            m.m00 = 2 * fx / viewWidth;
            m.m02 = 1 - 2 * cx / viewWidth;
            m.m11 = 2 * fy / viewHeight;
            m.m12 = 2 * cy / viewHeight - 1;
            m.m22 = -(far + near) / (far - near);
            m.m23 = -2 * far * near / (far - near);
            m.m32 = -1;
            return m;
        }

        // The part of the frame the viewport shows, in texture coordinates
        // (0..1, v up): x, y the lower left corner, then width and height.
        public static Rect VisibleFrame(int frameWidth, int frameHeight, float viewWidth, float viewHeight)
        {
            float s = Scale(frameWidth, frameHeight, viewWidth, viewHeight);
            float width = viewWidth / (s * frameWidth), height = viewHeight / (s * frameHeight);
            return new Rect((1 - width) * 0.5f, (1 - height) * 0.5f, width, height);
        }
    }
}
