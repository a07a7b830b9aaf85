using KyvexEngine;

// Moves a white square (the "Marker" camera's viewport) with the GUI's drag
// events: it starts where the finger touched and then adds each drag's
// delta, so it stays under a finger only when delta and position agree.
public class DragFollower : MonoBehaviour
{
    const float kSide = 20;
    Camera marker;
    Vector2 held;

    void Start()
    {
        marker = GameObject.Find("Marker").GetComponent<Camera>();
    }

    void OnGUI()
    {
        Event e = Event.current;
        if (e.type == EventType.MouseDown)
            held = e.mousePosition;
        else if (e.type == EventType.MouseDrag)
            held += e.delta;
        else
            return;
        Debug.Log("drag square at " + held.x + "," + held.y);
        float w = Screen.width, h = Screen.height;
        marker.rect = new Rect((held.x - kSide / 2) / w, (h - held.y - kSide / 2) / h, kSide / w, kSide / h);
    }
}
