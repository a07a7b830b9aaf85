namespace KyvexEngine.UI
{
    // Finds a rect transform's rectangle in its canvas's space, reusing its
    // corner arrays so a clipping pass allocates nothing. Owned by one rect
    // mask; main thread only.
    public class RectangularVertexClipper
    {
        readonly Vector3[] m_WorldCorners = new Vector3[4];
        readonly Vector3[] m_CanvasCorners = new Vector3[4];

        // Spanned by the corners (xMin, yMin) and (xMax, yMax) in the canvas;
        // a rotated rect transform gives the rectangle of those two only.
        public Rect GetCanvasRect(RectTransform t, Canvas c)
        {
            t.GetWorldCorners(m_WorldCorners);
            Transform canvasTransform = c.transform;
            for (int i = 0; i < 4; ++i)
                m_CanvasCorners[i] = canvasTransform.InverseTransformPoint(m_WorldCorners[i]);
            return new Rect(m_CanvasCorners[0].x, m_CanvasCorners[0].y,
                            m_CanvasCorners[2].x - m_CanvasCorners[0].x, m_CanvasCorners[2].y - m_CanvasCorners[0].y);
        }
    }
}
