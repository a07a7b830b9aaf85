using System.Globalization;
using System.IO;
using KyvexEngine;

// The results: the score saved for the next game, in the preferences and
// in a file of the persistent data path, then a visit to the garden on the
// way back to the title (unless the home holds a "hold" file: then the game
// stays here until it is killed).
public class ResultsScreen : MonoBehaviour
{
    int frames;

    void Start()
    {
        Reports.SceneStarted("results");
        PlayerPrefs.SetInt("best", 150);
        PlayerPrefs.SetString("player", "Zoë 玩家 🎮");
        PlayerPrefs.SetString("bestTime", 12.75f.ToString(CultureInfo.InvariantCulture));
        string folder = Path.Combine(Application.persistentDataPath, "saves");
        Directory.CreateDirectory(folder);
        File.WriteAllText(Path.Combine(folder, "last-run.txt"), "score 150 by Zoë");
        Debug.Log("tour: results saved");
    }

    void Update()
    {
        frames++;
        if (frames == 20 && !File.Exists(Path.Combine(Application.persistentDataPath, "hold")))
            MusicKeeper.Instance.VisitGarden();
    }
}
