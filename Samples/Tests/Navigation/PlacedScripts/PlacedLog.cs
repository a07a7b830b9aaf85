using KyvexEngine;

// Logs the places of the agents once a frame, for the player test:
// "frame N Raised x y z Pushed x y z Twins x y z x y z"; after the 10th
// frame it moves the pushed agent to (2, 0, 14), on the mesh away from the
// carving box.
public class PlacedLog : MonoBehaviour
{
    Transform raised, pushed, twinA, twinB;

    void Start()
    {
        raised = GameObject.Find("Raised").transform;
        pushed = GameObject.Find("Pushed").transform;
        twinA = GameObject.Find("TwinA").transform;
        twinB = GameObject.Find("TwinB").transform;
    }

    static string Place(Transform t)
    {
        Vector3 p = t.position;
        return p.x.ToString("F4") + " " + p.y.ToString("F4") + " " + p.z.ToString("F4");
    }

    void Update()
    {
        Debug.Log("frame " + Time.frameCount + " Raised " + Place(raised) + " Pushed " + Place(pushed) +
                  " Twins " + Place(twinA) + " " + Place(twinB));
        if (Time.frameCount == 10)
            pushed.position = new Vector3(2, 0, 14);
    }
}
