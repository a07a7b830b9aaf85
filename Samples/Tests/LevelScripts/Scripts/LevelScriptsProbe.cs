using KyvexEngine;

// Loads the second scene from the first one's first Update.
public class LoadSecondLevel : MonoBehaviour
{
    void Update()
    {
        Application.LoadLevel(1);
    }
}

// Lives only in the second scene: reports the field its scene stored.
public class SecondLevelGreeter : MonoBehaviour
{
    public int greeting;

    void Start()
    {
        Debug.Log("second level greets with " + greeting + " in level " + Application.loadedLevel);
    }
}
