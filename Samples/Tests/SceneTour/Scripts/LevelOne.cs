using System.Collections;
using KyvexEngine;

// The first level: coins made from a prefab loaded by path, half of them
// collected (destroyed), the heads-up display added beside the level, and
// the second level loaded in the background.
public class LevelOne : MonoBehaviour
{
    const int kCoins = 300;
    int frames;

    void Start()
    {
        Reports.SceneStarted("level_one");
        GameObject coin = (GameObject)Resources.Load("prefabs/coin", typeof(GameObject));
        for (int i = 0; i < kCoins; i++)
        {
            GameObject copy = (GameObject)Instantiate(coin);
            if (i % 2 == 1)
                Destroy(copy);
        }
        // The trophy, a coin of its own, goes on to the next level.
        GameObject trophy = (GameObject)Instantiate(Resources.Load("Prefabs/COIN", typeof(GameObject)));
        trophy.name = "Trophy";
        DontDestroyOnLoad(trophy);
        Texture2D skin = (Texture2D)Resources.Load("textures/skin", typeof(Texture2D));
        AudioClip ping = (AudioClip)Resources.Load("sounds/ping", typeof(AudioClip));
        Debug.Log("tour: level one in " + Application.loadedLevelName + " (" + Application.loadedLevel + ")"
                  + ", skin " + (skin != null ? skin.width + "x" + skin.height : "missing")
                  + ", ping " + (ping != null ? "loaded" : "missing"));
        StartCoroutine(Ghost());
        Application.LoadLevelAdditive("Hud");
    }

    // Waits past the level's end: a coroutine of a destroyed object must not run on.
    IEnumerator Ghost()
    {
        yield return new WaitForSeconds(1f);
        Debug.Log("tour: GHOST coroutine ran on a level that is gone");
    }

    // Waits for a load from the level the load replaces: it ends with the level.
    IEnumerator WaitHere()
    {
        yield return Application.LoadLevelAsync("Level2");
        Debug.Log("tour: GHOST wait resumed on a level that is gone");
    }

    void Update()
    {
        frames++;
        if (frames == 2)
            Debug.Log("tour: coins in level one " + GameObject.FindObjectsOfType(typeof(Transform)).Length
                      + " transforms, heads-up " + (GameObject.Find("Hud") != null));
        // Asked twice, as an impatient player's second tap does: one load.
        if (frames == 20 || frames == 21)
            MusicKeeper.Instance.LoadInBackground("Level2");
        if (frames == 21)
            StartCoroutine(WaitHere());
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("tour: level one heard level " + level);
    }

    void OnDestroy()
    {
        Debug.Log("tour: level one destroyed");
    }
}
