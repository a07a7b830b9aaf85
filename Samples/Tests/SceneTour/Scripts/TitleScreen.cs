using System.Globalization;
using System.IO;
using KyvexEngine;

// The title: shows what the last game saved, then starts the first level;
// when the game comes back to it, the tour is over and it quits.
public class TitleScreen : MonoBehaviour
{
    static bool toured;
    int frames;

    void Start()
    {
        string saved = Path.Combine(Application.persistentDataPath, "saves/last-run.txt");
        Debug.Log("tour: title saved best " + PlayerPrefs.GetInt("best", -1)
                  + " player '" + PlayerPrefs.GetString("player") + "'"
                  + " time " + PlayerPrefs.GetString("bestTime")
                  + " file '" + (File.Exists(saved) ? File.ReadAllText(saved) : "none") + "'");
        Debug.Log("tour: title of " + Application.levelCount + " scenes");
        if (toured)
            Debug.Log("tour: back at the title, keepers " + FindObjectsOfType(typeof(MusicKeeper)).Length);
    }

    void Update()
    {
        frames++;
        if (frames != 10)
            return;
        if (toured)
        {
            Application.Quit();
            return;
        }
        toured = true;
        Application.LoadLevel("Level1");
    }
}
