using System.Collections.Generic;
using KyvexEngine;
using KyvexEngine.UI;

// Logs, when it wakes and again when it starts, the script components its
// fields refer to (by their game objects' names), then loads the level
// "Level" when asked to, or else (in that level) ends the run.
public class ScriptReferenceLog : MonoBehaviour
{
    public ReferenceTarget target;
    public Graphic graphic;
    public ReferenceTarget[] targets;
    public List<ReferenceTarget> targetList;
    public TargetSlot slot;
    public Button button;
    public bool loadsLevel;

    void Awake()
    {
        Log("awake");
    }

    void Start()
    {
        Log("start");
        if (loadsLevel)
            Application.LoadLevelAsync("Level");
        else
            Application.Quit();  // the level has logged: the run is over
    }

    void Log(string when)
    {
        Debug.Log(when + ": target " + NameOf(target) + ", graphic " + NameOf(graphic) +
                  (graphic == null ? "" : " (" + graphic.GetType().Name + ")") +
                  ", targets [" + Names(targets) + "], list [" + Names(targetList) + "], slot " + NameOf(slot.target) +
                  ", button's graphic " + (button == null ? "no button" : NameOf(button.targetGraphic)));
    }

    static string Names(IEnumerable<ReferenceTarget> list)
    {
        if (list == null)
            return "null";
        var names = new List<string>();
        foreach (ReferenceTarget t in list)
            names.Add(NameOf(t));
        return string.Join(", ", names.ToArray());
    }

    static string NameOf(Component c)
    {
        return c == null ? "null" : c.gameObject.name;
    }
}
