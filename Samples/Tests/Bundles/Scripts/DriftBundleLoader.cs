using System;
using System.Collections;
using KyvexEngine;

// Downloads the drift bundle beside the data folder (its path escaped, as a
// data folder may lie in "My Game/Data"), places its mover and
// quits once it has had time to go its distance.
public class DriftBundleLoader : MonoBehaviour
{
    IEnumerator Start()
    {
        string path = Application.dataPath + "/drift.kyvex3d";
        WWW www = new WWW("file://" + string.Join("/", Array.ConvertAll(path.Split('/'), Uri.EscapeDataString)));
        yield return www;
        AssetBundle bundle = www.assetBundle;
        if (bundle == null)
        {
            Debug.LogError("drift bundle: no bundle (" + www.error + ")");
            Application.Quit();
            yield break;
        }
        GameObject mover = (GameObject)Instantiate(bundle.LoadAsset("mover", typeof(GameObject)));
        Debug.Log("drift bundle placed, script " + (mover.GetComponent<BundleDrift>() != null));
        yield return new WaitForSeconds(1);
        Application.Quit();
    }
}
