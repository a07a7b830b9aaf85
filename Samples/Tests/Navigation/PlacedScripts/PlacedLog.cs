using KyvexEngine;

// Logs the places of the agents once a frame, for the player test:
// "frame N Raised x y z Pushed x y z Twins x y z x y z Walled x y z"; after
// the 10th frame it moves the pushed agent to (2, 0, 14), on the mesh away
// from the carving box, and the walled agent to the far side of its wall.
public class PlacedLog : MonoBehaviour
{
    Transform raised, pushed, twinA, twinB, walled;

    void Start()
    {
        raised = GameObject.Find("Raised").transform;
        pushed = GameObject.Find("Pushed").transform;
        twinA = GameObject.Find("TwinA").transform;
        twinB = GameObject.Find("TwinB").transform;
        walled = GameObject.Find("Walled").transform;
    }

    static string Place(Transform t)
    {
        Vector3 p = t.position;
        return p.x.ToString("F4") + " " + p.y.ToString("F4") + " " + p.z.ToString("F4");
    }

    void Update()
    {
        Debug.Log("frame " + Time.frameCount + " Raised " + Place(raised) + " Pushed " + Place(pushed) +
                  " Twins " + Place(twinA) + " " + Place(twinB) + " Walled " + Place(walled));
        if (Time.frameCount == 10)
        {
            pushed.position = new Vector3(2, 0, 14);
            walled.position = new Vector3(20, 0, 18.7f);
        }
    }
}
