using System.Collections;
using KyvexEngine;

// Downloads the broken and the good terrain bundle from the data folder,
// places each one's terrain prefab (the broken one out of the camera's
// view) and says so; a few frames later, once the good terrain has been
// presented, it ends the run. The downloads' bytes are decoded on threads of
// their own, whose pace a busy machine sets, so the run lasts as long as
// they take, up to a minute: then it ends with an error naming the bundle
// still waited for.
public class LoadTerrainBundles : MonoBehaviour
{
    const float kWaitLimitSeconds = 60;
    const int kFramesShownAfterPlacing = 3;

    string waitingFor = "broken";  // null once both are placed
    int lastPlacedFrame = -1;

    IEnumerator Start()
    {
        foreach (string name in new[] { "broken", "terrain" })
        {
            waitingFor = name;
            var www = new WWW("file://" + Application.dataPath + "/" + name + ".kyvex3d");
            yield return www;
            Object prefab = www.assetBundle.LoadAsset("terrain", typeof(GameObject));
            var placed = (GameObject)Instantiate(prefab);
            placed.transform.position = new Vector3(name == "broken" ? 1000 : 0, 0, 0);
            Debug.Log("bundle " + name + " placed");
        }
        waitingFor = null;
        lastPlacedFrame = Time.frameCount;
    }

    void Update()
    {
        if (waitingFor == null && Time.frameCount >= lastPlacedFrame + kFramesShownAfterPlacing)
            Application.Quit();
        else if (waitingFor != null && Time.realtimeSinceStartup > kWaitLimitSeconds)
        {
            Debug.LogError("bundle " + waitingFor + " not placed within " + kWaitLimitSeconds + " s");
            Application.Quit();
        }
    }
}
