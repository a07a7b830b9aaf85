using KyvexEngine;

// Logs the objects its fields refer to, by name, or "null".
public class ReferenceLog : MonoBehaviour
{
    public GameObject earlier;
    public GameObject later;
    public Transform laterTransform;
    public GameObject missing;

    void Start()
    {
        Debug.Log("earlier: " + NameOf(earlier));
        Debug.Log("later: " + NameOf(later));
        Debug.Log("laterTransform: " + (laterTransform == null ? "null" : NameOf(laterTransform.gameObject) + " at " + laterTransform.position));
        Debug.Log("missing: " + NameOf(missing));
    }

    static string NameOf(GameObject o)
    {
        return o == null ? "null" : o.name;
    }
}
