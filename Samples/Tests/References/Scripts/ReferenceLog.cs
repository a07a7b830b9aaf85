using KyvexEngine;

// Logs the objects its fields refer to, by name, or "null"; then loads the
// level "Level" when asked to, or else (in that level) ends the run.
public class ReferenceLog : MonoBehaviour
{
    public GameObject earlier;
    public GameObject later;
    public Transform laterTransform;
    public GameObject missing;
    public bool loadsLevel;

    void Start()
    {
        Debug.Log("earlier: " + NameOf(earlier));
        Debug.Log("later: " + NameOf(later));
        Debug.Log("laterTransform: " + (laterTransform == null ? "null" : NameOf(laterTransform.gameObject) + " at " + laterTransform.position));
        Debug.Log("missing: " + NameOf(missing));
        if (loadsLevel)
            Application.LoadLevelAsync("Level");
        else
            Application.Quit();  // the level has logged: the run is over
    }

    static string NameOf(GameObject o)
    {
        return o == null ? "null" : o.name;
    }
}
