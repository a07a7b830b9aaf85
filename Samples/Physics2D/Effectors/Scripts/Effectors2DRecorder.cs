using KyvexEngine;

// Counts the fixed steps and logs the bodies' poses at fixed steps 380 and
// 400 (8 s of game time), with a hash of the poses at step 400.
public class Effectors2DRecorder : MonoBehaviour
{
    public static int fixedStep;
    static readonly string[] s_Bodies = {"Rider", "Dropper", "Parcel", "Pendulum", "Spinner"};

    static uint Hash(string text)
    {
        uint hash = 2166136261;
        foreach (char c in text)
        {
            hash ^= c;
            hash *= 16777619;
        }
        return hash;
    }

    static string Poses()
    {
        string text = "";
        foreach (string name in s_Bodies)
        {
            Transform body = GameObject.Find(name).transform;
            text += name + " " + body.position.x.ToString("F3") + " " + body.position.y.ToString("F3") + " " +
                    body.eulerAngles.z.ToString("F1") + ";";
        }
        return text;
    }

    void FixedUpdate()
    {
        ++fixedStep;
        if (fixedStep == 380)
            Debug.Log("poses at step 380: " + Poses());
        if (fixedStep != 400)
            return;
        Debug.Log("poses at step 400: " + Poses());
        Debug.Log("effectors2d hash " + Hash(Poses()).ToString("x8"));
    }
}
