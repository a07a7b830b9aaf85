using System.Runtime.InteropServices;
using KyvexEngine;

namespace KyvexTracking
{
    // The camera frame drawn behind everything the AR camera sees, on the
    // scene's background renderer: a child of the camera with a mesh filter,
    // whose material's shader takes the mesh's x and y as viewport positions
    // (-1..1) at the far end of the depth range and samples its main texture.
    // The mesh it is given puts its corners on the viewport's corners, with
    // the texture coordinates of the part of the latest frame the viewport
    // shows (CameraProjection.VisibleFrame); the object sits between the
    // near and far planes, so the camera never culls it. Hidden until the
    // first frame. Main thread only; owned by the AR camera behaviour.
    sealed class VideoBackground
    {
        readonly Camera m_Camera;
        readonly Renderer m_Renderer;
        readonly Mesh m_Mesh;
        Texture2D m_Texture;
        uint m_TextureName;  // the texture's GL name
        Color32[] m_Pixels;  // for a device without GL textures: the frame copied, pinned for the kit
        GCHandle m_PinnedPixels;
        Rect m_Shown;

        const string MissingParts = "The AR camera's video background needs a mesh filter and a material on ";

        // Null (and logged) for a renderer without a mesh filter or a material.
        public static VideoBackground Make(Camera camera, Renderer renderer)
        {
            MeshFilter filter = renderer.GetComponent<MeshFilter>();
            if (filter == null || renderer.sharedMaterial == null)
            {
                Debug.LogError(MissingParts + renderer.name);
                return null;
            }
            return new VideoBackground(camera, renderer, filter);
        }

        VideoBackground(Camera camera, Renderer renderer, MeshFilter filter)
        {
            m_Camera = camera;
            m_Renderer = renderer;
            m_Mesh = new Mesh();
            m_Mesh.vertices = new[] {
                new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
            m_Mesh.uv = new[] { Vector2.zero, Vector2.zero, Vector2.zero, Vector2.zero };
            m_Mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            m_Mesh.RecalculateBounds();
            filter.sharedMesh = m_Mesh;
            m_Renderer.enabled = false;
        }

        public Texture2D Texture { get { return m_Texture; } }

        // Shows the camera's latest frame, of that size (pixels): the kit
        // writes it into the texture's GL storage, rows as the camera gives
        // them (top first), where the device has GL textures; elsewhere it
        // is copied through the texture's pixels.
        public void ShowLatestFrame(int width, int height)
        {
            if (m_Texture == null || m_Texture.width != width || m_Texture.height != height)
                MakeTexture(width, height);
            if (TrackingNative.KyvexTrackingCameraWriteFrameToTexture(m_TextureName) < 0)
                CopyThroughPixels(width, height);
            Fit(width, height);
            m_Renderer.enabled = true;
        }

        void MakeTexture(int width, int height)
        {
            Release();
            m_Texture = new Texture2D(width, height, TextureFormat.RGB24, false);
            m_Texture.wrapMode = TextureWrapMode.Clamp;
            m_Texture.Apply(false, false);  // makes its storage, which the kit writes into
#pragma warning disable 618
            m_TextureName = (uint)m_Texture.GetNativeTextureID();
#pragma warning restore 618
            m_Renderer.sharedMaterial.mainTexture = m_Texture;
        }

        void CopyThroughPixels(int width, int height)
        {
            if (m_Pixels == null || m_Pixels.Length != width * height)
            {
                ReleasePixels();
                m_Pixels = new Color32[width * height];
                m_PinnedPixels = GCHandle.Alloc(m_Pixels, GCHandleType.Pinned);
            }
            int copiedWidth, copiedHeight;
            TrackingNative.KyvexTrackingCameraCopyFrameRgba(m_PinnedPixels.AddrOfPinnedObject(), m_Pixels.Length,
                                                            out copiedWidth, out copiedHeight);
            m_Texture.SetPixels32(m_Pixels);
            m_Texture.Apply(false, false);
        }

        // The object between the planes, and the texture coordinates of the
        // shown part of a frame of that size (pixels; the texture's first row
        // is the frame's top) in the camera's viewport as it is now.
        public void Fit(int frameWidth, int frameHeight)
        {
            m_Renderer.transform.localPosition =
                new Vector3(0, 0, (m_Camera.nearClipPlane + m_Camera.farClipPlane) * 0.5f);
            m_Renderer.transform.localRotation = Quaternion.identity;
            Rect shown = CameraProjection.VisibleFrame(frameWidth, frameHeight, m_Camera.pixelWidth, m_Camera.pixelHeight);
            if (shown == m_Shown)
                return;
            m_Shown = shown;
            m_Mesh.uv = new[] {
                new Vector2(shown.xMin, shown.yMax), new Vector2(shown.xMax, shown.yMax),
                new Vector2(shown.xMax, shown.yMin), new Vector2(shown.xMin, shown.yMin) };
        }

        void ReleasePixels()
        {
            if (m_PinnedPixels.IsAllocated)
                m_PinnedPixels.Free();
            m_Pixels = null;
        }

        void Release()
        {
            ReleasePixels();
            if (m_Texture != null)
                Object.Destroy(m_Texture);
            m_Texture = null;
        }

        public void Destroy()
        {
            Release();
            Object.Destroy(m_Mesh);
        }
    }
}
