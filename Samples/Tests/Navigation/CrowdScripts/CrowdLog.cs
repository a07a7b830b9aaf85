using KyvexEngine;

// Logs the places of the two overlapping agents and of the carving box once
// a frame, for the player test: "frame N A x z B x z Box x z".
public class CrowdLog : MonoBehaviour
{
    Transform a, b, box;

    void Start()
    {
        a = GameObject.Find("AgentA").transform;
        b = GameObject.Find("AgentB").transform;
        box = GameObject.Find("CarvingBox").transform;
    }

    static string Place(Transform t)
    {
        return t.position.x.ToString("F4") + " " + t.position.z.ToString("F4");
    }

    void Update()
    {
        Debug.Log("frame " + Time.frameCount + " A " + Place(a) + " B " + Place(b) + " Box " + Place(box));
    }
}
