using System.Collections;
using KyvexEngine;

// The second level: nothing of the first is left but the music.
public class LevelTwo : MonoBehaviour
{
    int frames;

    void Start()
    {
        Reports.SceneStarted("level_two");
        Debug.Log("tour: level two in " + Application.loadedLevelName + " (" + Application.loadedLevel + ")"
                  + ", transforms " + FindObjectsOfType(typeof(Transform)).Length
                  + ", heads-up " + (GameObject.Find("Hud") != null)
                  + ", level two objects " + FindObjectsOfType(typeof(LevelTwo)).Length);
        GameObject trophy = GameObject.Find("Trophy");
        Debug.Log("tour: trophy " + (trophy != null ? "kept with " + trophy.transform.childCount + " child" : "lost"));
        StartCoroutine(ReloadSkin());
    }

    // Assets released by the unused-asset pass load again when asked for.
    IEnumerator ReloadSkin()
    {
        yield return Resources.UnloadUnusedAssets();
        Texture2D skin = (Texture2D)Resources.Load("textures/skin", typeof(Texture2D));
        Debug.Log("tour: skin after unloading " + (skin != null ? skin.width + "x" + skin.height : "missing"));
    }

    void Update()
    {
        frames++;
        // Asked twice in one frame: the results load once.
        if (frames == 20)
        {
            Application.LoadLevel(3);
            Application.LoadLevel("Results");
        }
    }
}
