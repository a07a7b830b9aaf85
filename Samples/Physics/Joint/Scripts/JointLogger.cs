using KyvexEngine;

// Logs whether its fixed joint is there at start and at frame 20, and the
// joint's break with the force that broke it; quits at frame 20.
public class JointLogger : MonoBehaviour
{
    void Start()
    {
        Debug.Log("joint at start " + State());
    }

    void OnJointBreak(float breakForce)
    {
        Debug.Log("OnJointBreak " + breakForce);
    }

    void Update()
    {
        if (Time.frameCount != 20)
            return;
        Debug.Log("joint at frame 20 " + State());
        Application.Quit();
    }

    string State()
    {
        return GetComponent<FixedJoint>() == null ? "gone" : "kept";
    }
}
