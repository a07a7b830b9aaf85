using KyvexEngine;

// Throws from a helper in its second Update and logs in its third: the
// exception's stack names both frames by file and line, and the game goes on.
public class Thrower : MonoBehaviour
{
    int updates;
    string missing;

    int MissingLength()
    {
        return missing.Length;  // line 12: the throw
    }

    void Update()
    {
        updates++;
        if (updates == 2)
            Debug.Log("length " + MissingLength());  // line 19: the call
        if (updates == 3)
            Debug.Log("thrower goes on after its exception");
    }
}
