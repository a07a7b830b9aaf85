using KyvexEngine;

// Paints the screen with the phase of the first touch (grey without one) and
// logs each frame's touches and the mouse button they hold, so a run shows
// every phase in the frame it belongs to.
public class PhaseColours : MonoBehaviour
{
    static readonly Color[] kPhaseColours = {
        new Color(1, 0, 0, 1),  // Began: red
        new Color(0, 1, 0, 1),  // Moved: green
        new Color(0, 0, 1, 1),  // Stationary: blue
        new Color(1, 1, 0, 1),  // Ended: yellow
        new Color(1, 0, 1, 1),  // Canceled: magenta
    };
    Camera screen;

    void Start()
    {
        screen = GetComponent<Camera>();
    }

    void Update()
    {
        Touch[] touches = Input.touches;
        screen.backgroundColor = touches.Length > 0 ? kPhaseColours[(int)touches[0].phase] : new Color(0.5f, 0.5f, 0.5f, 1);
        if (touches.Length == 0 && !Input.GetMouseButtonUp(0))
            return;
        string line = "frame " + Time.frameCount + ":";
        foreach (Touch t in touches)
            line += " " + t.fingerId + " " + t.phase + " " + t.position + " moved " + t.deltaPosition;
        line += " mouse 0" + (Input.GetMouseButton(0) ? " held" : "") + (Input.GetMouseButtonDown(0) ? " down" : "") +
                (Input.GetMouseButtonUp(0) ? " up" : "");
        Debug.Log(line);
    }
}
