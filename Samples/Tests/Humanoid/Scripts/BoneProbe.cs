using KyvexEngine;

// Logs, after each frame's animation, where the figure's root, hips, feet,
// toes, hands and head are, and which way its head's top points:
// "<figure> f <frame> t <time> root x,y,z Hips x,y,z ... HeadUp x,y,z".
public class BoneProbe : MonoBehaviour
{
    static readonly string[] names = { "Hips", "LeftFoot", "RightFoot", "LeftToes", "RightToes", "LeftHand", "RightHand",
                                       "LeftUpperArm", "RightUpperArm", "Head" };
    Transform[] bones;

    void Start()
    {
        bones = new Transform[names.Length];
        for (int i = 0; i < names.Length; ++i)
            bones[i] = Find(transform, names[i]);
    }

    static Transform Find(Transform t, string wanted)
    {
        if (t.name == wanted)
            return t;
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform found = Find(t.GetChild(i), wanted);
            if (found != null)
                return found;
        }
        return null;
    }

    void LateUpdate()
    {
        string line = name + " f " + Time.frameCount + " t " + Time.time.ToString("F4") + " root " + Text(transform.position);
        for (int i = 0; i < names.Length; ++i)
            line += " " + names[i] + " " + (bones[i] == null ? "none" : Text(bones[i].position));
        line += " HeadUp " + (bones[names.Length - 1] == null ? "none" : Text(bones[names.Length - 1].up));
        Debug.Log(line);
    }

    static string Text(Vector3 v)
    {
        return v.x.ToString("F4") + "," + v.y.ToString("F4") + "," + v.z.ToString("F4");
    }
}
