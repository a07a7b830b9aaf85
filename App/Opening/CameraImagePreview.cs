using KyvexEngine;
using RawImage = KyvexEngine.UI.RawImage;
using KyvexTracking;

namespace KyvexApp
{
    // Shows the AR camera's frames in the raw image on its game object: once
    // AR runs, the camera's RGB frames are switched on (0.25 s later, through
    // the thread runner's queue) with continuous autofocus, then every frame
    // that has an image is copied into one texture of its size, which the raw
    // image shows. The texture is made again only when the frame's size
    // changes (the old one is destroyed), and goes with the behaviour, so the
    // preview holds one texture however long it runs. Main thread only.
    public class CameraImagePreview : MonoBehaviour
    {
        public VuforiaBehaviour Tracker;
        public bool FormatSet;    // the camera took the RGB frame format
        public bool Configured;   // the camera set-up was scheduled
        public bool Busy;         // a frame is being copied

        internal DeviceCamera deviceCamera = DeviceCamera.Kit;
        Texture2D m_Texture;
        Color32[] m_Pixels;

        // The texture the raw image shows; null before the first frame.
        public Texture2D Texture { get { return m_Texture; } }

        void Start()
        {
            Tracker = FindObjectOfType<VuforiaBehaviour>();
        }

        void Update()
        {
            if (Tracker == null)
                return;
            if (Tracker.enabled && !Configured)
            {
                Configured = true;
                ThreadRunner.Instance.QueueOnMainThread(ConfigureCamera, DataMatrixScanner.SetUpDelay);
            }
            if (!Tracker.enabled || !deviceCamera.Exists || Busy)
                return;
            Image image = deviceCamera.GetImage();
            if (image == null)
                return;
            Busy = true;
            Show(image);
            Busy = false;
        }

        void ConfigureCamera()
        {
            if (this == null)
                return;
            FormatSet = deviceCamera.SetFrameFormat(true);
            deviceCamera.SetFocusMode(FocusMode.ContinuousAuto);
        }

        // The image's rows run top to bottom, the texture's bottom to top.
        void Show(Image image)
        {
            int width = image.BufferWidth, height = image.BufferHeight;
            if (m_Texture == null || m_Texture.width != width || m_Texture.height != height)
            {
                if (m_Texture != null)
                    Destroy(m_Texture);
                m_Texture = new Texture2D(width, height, TextureFormat.RGB24, false);
                m_Pixels = new Color32[width * height];
                DebugConsole.Log(string.Format(AppTexts.LogPreviewTexture, width, height));
            }
            byte[] rgb = image.Pixels;
            for (int y = 0; y < height; y++)
            {
                int from = y * width * 3, to = (height - 1 - y) * width;
                for (int x = 0; x < width; x++, from += 3)
                    m_Pixels[to + x] = new Color32(rgb[from], rgb[from + 1], rgb[from + 2], 255);
            }
            m_Texture.SetPixels32(m_Pixels);
            m_Texture.Apply();
            GetComponent<RawImage>().texture = m_Texture;
        }

        void OnDestroy()
        {
            if (m_Texture != null)
                Destroy(m_Texture);
        }
    }
}
