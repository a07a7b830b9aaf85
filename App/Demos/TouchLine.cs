using KyvexEngine;

namespace KyvexApp
{
    // A segment drawn over the view that the finger can touch: its end
    // points are given in the 2048 x 1536 reference space (y down) and fitted
    // to the screen at start. A touch within the tolerance of the line
    // (measured across it) gives the hit point on the line and its parameter
    // t from P0. A horizontal line is touched only between P0.x and P1.x in
    // that order; a vertical one in either order. Main thread only.
    public class TouchLine : MonoBehaviour
    {
        public Vector2 P0;
        public Vector2 P1;
        public Color LineColor = Color.red;
        public int LineWidth = 5;       // pixels
        public int Tolerance = 30;      // pixels
        public bool Touching;
        public Vector2 HitPoint;
        public float T;
        public float ScreenScale;
        public int VerticalOffset;      // pixels cut from the top by the fit
        public Vector2 TouchPoint;      // GUI space; the screen's top centre at first
        public bool Horizontal = true;

        void Awake() { TouchPoint = new Vector2(Screen.width / 2, 0); }

        void Start() { Fit(Screen.width, Screen.height); }

        // Scales the reference end points to a screen of that size.
        public void Fit(int width, int height)
        {
            if (Mathf.Abs(P1.x - P0.x) < Mathf.Abs(P1.y - P0.y))
                Horizontal = false;
            ReferenceSpace space = ReferenceSpace.For(width, height);
            ScreenScale = space.Scale;
            VerticalOffset = space.VerticalOffset;
            P0 = space.ToScreen(P0);
            P1 = space.ToScreen(P1);
        }

        void Update()
        {
            if (Input.touchCount == 0)
            {
                Touching = false;
                return;
            }
            Vector2 touch = Input.GetTouch(0).position;
            TouchPoint = new Vector2(touch.x, Screen.height - touch.y);
            Touching = HitTest();
        }

        void OnGUI() { GuiDraw.DrawLine(P0, P1, LineColor, LineWidth); }

        // Whether TouchPoint touches the line; on a hit HitPoint and T are set.
        public bool HitTest()
        {
            float tx = TouchPoint.x, ty = TouchPoint.y;
            if (Horizontal)
            {
                if (tx < P0.x || tx > P1.x)
                    return false;
                float t = (tx - P0.x) / (P1.x - P0.x);
                int y = (int)(P0.y + t * (P1.y - P0.y));
                return Hit(ty - Tolerance <= y && y <= ty + Tolerance, t, new Vector2(tx, y));
            }
            if (ty < Mathf.Min(P0.y, P1.y) || ty > Mathf.Max(P0.y, P1.y))
                return false;
            float along = P0.y > P1.y ? (P0.y - ty) / (P0.y - P1.y) : (ty - P0.y) / (P1.y - P0.y);
            int x = (int)(P0.x + along * (P1.x - P0.x));
            return Hit(tx - Tolerance <= x && x <= tx + Tolerance, along, new Vector2(x, ty));
        }

        bool Hit(bool within, float t, Vector2 point)
        {
            if (within)
            {
                T = t;
                HitPoint = point;
            }
            return within;
        }
    }
}
