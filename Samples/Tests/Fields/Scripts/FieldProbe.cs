using System;
using System.Collections.Generic;
using KyvexEngine;

public enum Mode { Idle, Walk, Run }

// A record kept inside a script's stored fields.
[Serializable]
public class Stats
{
    public int hp = 10;
    public string label = "none";
}

// A value record with a reference inside it.
[Serializable]
public struct Slot
{
    public float weight;
    public GameObject target;
}

// Logs every stored field in one line per instance, then (on the scene's
// own instance) copies its game object and logs the copy: values must be
// the same, references into the original must point into the copy.
public class FieldProbe : MonoBehaviour
{
    public int count;
    public float speed;
    public bool flag;
    public string title;
    public Mode mode;
    public Vector2 v2;
    public Vector3 v3;
    public Vector4 v4;
    public Color tint;
    public Quaternion turn;
    public Rect area;
    public int[] numbers;
    public List<string> names;
    public List<Vector3> points;
    public Stats stats;
    public Stats[] statsList;
    public Slot slot;
    public GameObject self;
    public Transform child;
    public FieldProbe peer;
    public GameObject nothing;
    public Texture2D picture;
    [SerializeField] int secret;
    [NonSerialized] public int notStored = 7;
    public int unset = 42;
    public string unsetText = "fallback";
    public Stats unsetStats = new Stats();
    public GameObject prefab;
    public bool copies;

    void Start()
    {
        Debug.Log("fields " + name + ": " + Describe());
        if (copies)
        {
            GameObject copy = (GameObject)Instantiate(gameObject);
            FieldProbe probe = copy.GetComponent<FieldProbe>();
            probe.copies = false;  // the copy's own Start comes later and must not copy again
            Debug.Log("copy self is copy: " + (probe.self == copy) + ", child under copy: " +
                      (probe.child != null && probe.child.parent == copy.transform) + ", slot target is copy: " +
                      (probe.slot.target == copy) + ", peer kept: " + (probe.peer == peer));
            if (prefab != null)
            {
                GameObject made = (GameObject)Instantiate(prefab);
                Debug.Log("prefab copy " + made.name + ": self is copy: " + (made.GetComponent<FieldProbe>().self == made) +
                          ", prefab untouched: " + (prefab.GetComponent<FieldProbe>().self == prefab));
            }
        }
    }

    string Describe()
    {
        return count + " " + speed.ToString("R") + " " + flag + " [" + title + "] " + mode + " " +
               F(v2.x, v2.y) + " " + F(v3.x, v3.y, v3.z) + " " + F(v4.x, v4.y, v4.z, v4.w) + " " +
               F(tint.r, tint.g, tint.b, tint.a) + " " + F(turn.x, turn.y, turn.z, turn.w) + " " +
               F(area.x, area.y, area.width, area.height) +
               " numbers " + (numbers == null ? "null" : string.Join(",", numbers)) +
               " names " + (names == null ? "null" : string.Join("|", names.ToArray())) +
               " points " + (points == null ? "null" : points.Count + (points.Count > 1 ? F(points[1].x, points[1].y, points[1].z) : "")) +
               " stats " + (stats == null ? "null" : stats.hp + "/" + stats.label) +
               " list " + (statsList == null ? "null" : statsList.Length + (statsList.Length > 1 ? statsList[1].label : "")) +
               " slot " + slot.weight + "/" + NameOf(slot.target) + " self " + NameOf(self) +
               " child " + (child == null ? "null" : child.name) + " peer " + (peer == null ? "null" : peer.name) +
               " nothing " + NameOf(nothing) + " picture " + (picture == null ? "null" : picture.width + "x" + picture.height) +
               " secret " + secret + " notStored " + notStored + " unset " + unset + " " + unsetText + " " +
               unsetStats.hp + "/" + unsetStats.label;
    }

    static string F(params float[] values)
    {
        string[] parts = new string[values.Length];
        for (int i = 0; i < values.Length; ++i)
            parts[i] = values[i].ToString("R");
        return "(" + string.Join(",", parts) + ")";
    }

    static string NameOf(GameObject o)
    {
        return o == null ? "null" : o.name;
    }
}
