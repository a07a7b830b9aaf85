using System;
using System.Collections.Generic;
using KyvexEngine;

namespace KyvexApp
{
    // A polyline over the view with a marker that follows the finger when it
    // touches near the line, else the scroll position of a content strip; a
    // click ticks every TickStep of scrolling. Segments are given in the
    // 2048 x 1536 reference space (y down) and fitted to the screen once, at
    // start. Outside the segments the line holds its nearest end's height.
    // Main thread only.
    public class CurveTracker : MonoBehaviour
    {
        [Serializable]
        public class CurveSegment
        {
            public Vector2 P0;
            public Vector2 P1;
        }

        public List<CurveSegment> Segments = new List<CurveSegment>();
        public int LineWidth = 20;
        public Color LineColor = Color.red;
        public int Tolerance = 30;      // pixels
        public float ScreenScale;
        public int VerticalOffset;      // pixels
        public Vector2 LastTouch;       // screen pixels, origin bottom-left
        public bool Touching;
        public Vector2 MarkerPoint;
        public AudioClip Click;
        public RectTransform Strip;
        public float LastTick;
        public float TickStep = 5.0f;
        public Texture2D MarkerTexture;

        void Start()
        {
            Fit(Screen.width, Screen.height);
            MarkerPoint = new Vector2(Screen.width / 2, Evaluate(Screen.width / 2));
        }

        // Scales the segments from the reference space to a screen of that size.
        public void Fit(int width, int height)
        {
            ReferenceSpace space = ReferenceSpace.For(width, height);
            ScreenScale = space.Scale;
            VerticalOffset = space.VerticalOffset;
            foreach (CurveSegment segment in Segments)
            {
                segment.P0 = space.ToScreen(segment.P0);
                segment.P1 = space.ToScreen(segment.P1);
            }
        }

        // The line's height at x: on the first segment spanning x, else at
        // the nearest segment end.
        public int Evaluate(float x)
        {
            CurveSegment nearest = null;
            float nearestDistance = float.MaxValue, nearestY = 0;
            foreach (CurveSegment s in Segments)
            {
                if (s.P0.x <= x && x <= s.P1.x)
                    return s.P1.x == s.P0.x ? (int)s.P0.y : (int)(s.P0.y + (x - s.P0.x) / (s.P1.x - s.P0.x) * (s.P1.y - s.P0.y));
                foreach (Vector2 end in new[] { s.P0, s.P1 })
                {
                    if (Math.Abs(end.x - x) < nearestDistance)
                    {
                        nearest = s;
                        nearestDistance = Math.Abs(end.x - x);
                        nearestY = end.y;
                    }
                }
            }
            return nearest == null ? 0 : (int)nearestY;
        }

        public bool IsTouchNearCurve()
        {
            int y = Evaluate(LastTouch.x);
            float fromTop = Screen.height - LastTouch.y;
            return fromTop - Tolerance <= y && y <= fromTop + Tolerance;
        }

        void Update()
        {
            if (Input.touchCount == 0)
                return;
            Touch touch = Input.GetTouch(0);
            DebugConsole.Log(AppTexts.LogTrackerTouch + IsTouchNearCurve());
            DebugConsole.Log(touch.position.ToString());
            LastTouch = touch.position;
            Touching = IsTouchNearCurve();
        }

        void LateUpdate()
        {
            if (Strip == null)
                return;
            float width = Strip.rect.width;
            int x = width == 0 ? 0 : (int)Math.Abs(Screen.width * (-Strip.localPosition.x / width));
            MarkerPoint = new Vector2(x, Evaluate(x));
            float distance = Math.Abs(Strip.localPosition.x);
            if (Math.Abs(distance - LastTick) >= TickStep)
            {
                LastTick = distance;
                OneShotSound.Play(Click);
            }
        }

        void OnGUI()
        {
            foreach (CurveSegment segment in Segments)
                GuiDraw.DrawLine(segment.P0, segment.P1, LineColor, LineWidth);
            if (MarkerTexture == null)
                return;
            if (Touching)
                MarkerPoint = new Vector2(LastTouch.x, Evaluate(LastTouch.x));
            float w = MarkerTexture.width * ScreenScale, h = MarkerTexture.height * ScreenScale;
            GUI.TextureControl(new Rect(MarkerPoint.x - w / 2, MarkerPoint.y - h / 2, w, h), MarkerTexture);
        }
    }
}
