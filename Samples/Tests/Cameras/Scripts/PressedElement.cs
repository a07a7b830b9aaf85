using KyvexEngine;

// Says which screen element a tap pressed and let go of.
public class PressedElement : MonoBehaviour
{
    void OnMouseDown() { Debug.Log("pressed " + name); }

    void OnMouseUpAsButton() { Debug.Log("clicked " + name); }
}
