using System.Collections;
using KyvexEngine;

// Downloads the drift bundle beside the data folder, places its mover and
// quits once it has had time to go its distance.
public class DriftBundleLoader : MonoBehaviour
{
    IEnumerator Start()
    {
        WWW www = new WWW("file://" + Application.dataPath + "/drift.kyvex3d");
        yield return www;
        AssetBundle bundle = www.assetBundle;
        if (bundle == null)
        {
            Debug.LogError("drift bundle: no bundle (" + www.error + ")");
            Application.Quit();
            yield break;
        }
        GameObject mover = (GameObject)Object.Instantiate(bundle.LoadAsset("mover", typeof(GameObject)));
        Debug.Log("drift bundle placed, script " + (mover.GetComponent<BundleDrift>() != null));
        yield return new WaitForSeconds(1);
        Application.Quit();
    }
}
