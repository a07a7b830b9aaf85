using KyvexEngine;

// The heads-up display added beside the first level.
public class HeadsUp : MonoBehaviour
{
    void Awake()
    {
        Debug.Log("tour: heads-up awake, level " + Application.loadedLevelName);
    }

    void OnDestroy()
    {
        Debug.Log("tour: heads-up destroyed");
    }
}
