using System.Collections;
using KyvexEngine;

// Loads the second scene, a terrain seen from beyond its base-map distance,
// on the loading thread, and says when it is in.
public class LoadFarTerrain : MonoBehaviour
{
    IEnumerator Start()
    {
        DontDestroyOnLoad(gameObject);
        AsyncOperation load = Application.LoadLevelAsync("Far");
        yield return load;
        Debug.Log("far terrain loaded");
    }
}
