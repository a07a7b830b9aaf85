using System.Collections;
using KyvexEngine;

// The game's music, kept playing from the title to the end: one of a kind,
// so the copy the title makes when it loads again removes itself. It also
// runs the background loads, which must outlive the scene that asks.
public class MusicKeeper : MonoBehaviour
{
    static MusicKeeper instance;
    int ticks;
    int loads;
    int loadingSince;

    public static MusicKeeper Instance { get { return instance; } }

    void Awake()
    {
        if (instance != null)
        {
            Debug.Log("tour: a second music keeper removes itself");
            Destroy(gameObject);
            return;
        }
        instance = this;
        DontDestroyOnLoad(gameObject);
        StartCoroutine(Tick());
        Debug.Log("tour: music keeper awake");
    }

    IEnumerator Tick()
    {
        while (true)
        {
            yield return new WaitForSeconds(0.25f);
            ticks++;
            Debug.Log("tour: keeper tick " + ticks + " in " + Application.loadedLevelName + " at frame " + Time.frameCount + " time " + Time.time);
        }
    }

    public void LoadInBackground(string scene)
    {
        StartCoroutine(LoadAndReport(scene));
    }

    IEnumerator LoadAndReport(string scene)
    {
        int asked = Time.frameCount;
        if (loads++ == 0)
            loadingSince = asked;
        AsyncOperation load = Application.LoadLevelAsync(scene);
        yield return load;
        loads--;
        Debug.Log("tour: background load of " + scene + " done after " + (Time.frameCount - asked)
                  + " frames, now in " + Application.loadedLevelName);
    }

    // The garden is a scene of a downloaded bundle; the title follows it.
    public void VisitGarden()
    {
        StartCoroutine(Garden());
    }

    IEnumerator Garden()
    {
        WWW www = new WWW("file://" + Application.dataPath + "/garden.kyvex3d");
        yield return www;
        AssetBundle bundle = www.assetBundle;
        Debug.Log("tour: garden bundle " + (bundle != null));
        yield return Application.LoadLevelAsync("Garden");
        Debug.Log("tour: in the garden: " + Application.loadedLevelName + " (" + Application.loadedLevel + "), camera "
                  + (GameObject.Find("GardenCamera") != null));
        for (int frame = 0; frame < 10; frame++)
            yield return null;
        Application.LoadLevel(0);
    }

    // The loading bar: the load tells nothing of how far it is, so the bar
    // grows with the frames it has taken, up to the screen's width.
    void OnGUI()
    {
        if (loads == 0)
            return;
        float width = Mathf.Min(10 + 10 * (Time.frameCount - loadingSince), Screen.width - 20);
        GUI.TextureControl(new Rect(10, Screen.height / 2 - 20, width, 40), Texture2D.whiteTexture);
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("tour: keeper heard level " + level + " " + Application.loadedLevelName + ", keepers "
                  + FindObjectsOfType(typeof(MusicKeeper)).Length + ", playing "
                  + GetComponent<AudioSource>().isPlaying + (instance == this ? " (the kept one)" : " (a copy)") + " at frame " + Time.frameCount);
    }

    void OnApplicationPause(bool paused)
    {
        Debug.Log("tour: paused " + paused);
    }

    void OnApplicationQuit()
    {
        Debug.Log("tour: quit heard in " + Application.loadedLevelName);
    }
}
