using System.Collections;
using KyvexEngine;

// Loads the second scene, a terrain seen from beyond its base-map distance,
// on the loading thread, and says when it is in; a few frames later, once
// the terrain has been presented, it ends the run. The load runs at the pace
// a busy machine gives the loading thread, so the run lasts as long as it
// takes, up to a minute: then it ends with an error saying so.
public class LoadFarTerrain : MonoBehaviour
{
    const float kWaitLimitSeconds = 60;
    const int kFramesShownAfterLoading = 3;

    int loadedFrame = -1;  // the frame the load completed in; -1 while it runs

    IEnumerator Start()
    {
        DontDestroyOnLoad(gameObject);
        AsyncOperation load = Application.LoadLevelAsync("Far");
        yield return load;
        Debug.Log("far terrain loaded");
        loadedFrame = Time.frameCount;
    }

    void Update()
    {
        if (loadedFrame >= 0 && Time.frameCount >= loadedFrame + kFramesShownAfterLoading)
            Application.Quit();
        else if (loadedFrame < 0 && Time.realtimeSinceStartup > kWaitLimitSeconds)
        {
            Debug.LogError("far terrain not loaded within " + kWaitLimitSeconds + " s");
            Application.Quit();
        }
    }
}
