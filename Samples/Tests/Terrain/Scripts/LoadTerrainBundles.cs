using System.Collections;
using KyvexEngine;

// Downloads the broken and the good terrain bundle from the data folder,
// places each one's terrain prefab (the broken one out of the camera's
// view) and says so.
public class LoadTerrainBundles : MonoBehaviour
{
    IEnumerator Start()
    {
        foreach (string name in new[] { "broken", "terrain" })
        {
            var www = new WWW("file://" + Application.dataPath + "/" + name + ".kyvex3d");
            yield return www;
            Object prefab = www.assetBundle.LoadAsset("terrain", typeof(GameObject));
            var placed = (GameObject)Instantiate(prefab);
            placed.transform.position = new Vector3(name == "broken" ? 1000 : 0, 0, 0);
            Debug.Log("bundle " + name + " placed");
        }
    }
}
