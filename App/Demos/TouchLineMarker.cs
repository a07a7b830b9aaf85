using KyvexEngine;

namespace KyvexApp
{
    // A marker that follows the finger along its children's TouchLines: it
    // sits on the hit point of the first line touched and stays where it was
    // last once the finger leaves. Main thread only.
    public class TouchLineMarker : MonoBehaviour
    {
        public TouchLine[] Lines;
        public float ScreenScale;
        public Vector2 MarkerPoint;
        public Texture2D MarkerTexture;
        public bool Shown;
        public TouchLine Touched;

        void Start()
        {
            ScreenScale = Screen.width / ReferenceSpace.Width;
            Lines = GetComponentsInChildren<TouchLine>();
        }

        void Update()
        {
            Touched = null;
            foreach (TouchLine line in Lines)
            {
                if (line.Touching)
                {
                    Touched = line;
                    break;
                }
            }
            Shown = Touched != null;
            if (Shown)
                MarkerPoint = Touched.HitPoint;
        }

        void OnGUI()
        {
            if (MarkerTexture == null || (!Shown && MarkerPoint == Vector2.zero))
                return;
            float width = MarkerTexture.width * ScreenScale, height = MarkerTexture.height * ScreenScale;
            GUI.TextureControl(new Rect(MarkerPoint.x - width / 2, MarkerPoint.y - height / 2, width, height), MarkerTexture);
        }
    }
}
