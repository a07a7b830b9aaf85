using System.Collections;
using KyvexEngine;

// Downloads the crate bundle beside the data folder, places its crate (which
// starts its tone as it wakes) and ends the run a second of game time later.
public class BundleMediaLoader : MonoBehaviour
{
    const float kListenSeconds = 1.2f;

    IEnumerator Start()
    {
        WWW www = new WWW("file://" + Application.dataPath + "/media.kyvex3d");
        yield return www;
        if (www.error != null || www.assetBundle == null)
        {
            Debug.LogError("bundle media: no bundle (" + www.error + ")");
            Application.Quit();
            yield break;
        }
        GameObject crate = (GameObject)www.assetBundle.LoadAsset("crate", typeof(GameObject));
        Object.Instantiate(crate);
        Debug.Log("bundle media placed");
        yield return new WaitForSeconds(kListenSeconds);
        Application.Quit();
    }
}
