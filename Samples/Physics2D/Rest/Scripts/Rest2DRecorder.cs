using System.Collections.Generic;
using KyvexEngine;

// Counts the fixed steps and, at fixed step 400 (8 s of game time), logs
// where every body rests and two hashes: of the bodies' poses and of the
// sorted list of (step, message, receiver, other collider) of the 2D
// collision messages received so far. At step 380 it logs the poses too,
// so that a check can see that nothing moved since.
public class Rest2DRecorder : MonoBehaviour
{
    public static int fixedStep;
    static readonly List<string> s_Messages = new List<string>();
    static readonly string[] s_Bodies = {"Box1", "Box2", "Circle", "Roller"};

    public static void Note(string message, Component receiver, Collision2D collision)
    {
        s_Messages.Add(fixedStep.ToString("D5") + " " + message + " " + receiver.GetInstanceID() + " " +
                       collision.collider.GetInstanceID());
    }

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
        s_Messages.Sort(System.StringComparer.Ordinal);
        Debug.Log("physics2d hashes " + Hash(Poses()).ToString("x8") + " " + Hash(string.Join("|", s_Messages.ToArray())).ToString("x8") +
                  " messages " + s_Messages.Count);
    }
}
