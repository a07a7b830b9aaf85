using KyvexEngine;

// Logs its renderer's visibility changes with the frame they arrive in:
//   visible <name> <frame count>
//   invisible <name> <frame count>
// and counts the OnBecameVisible calls of all cubes.
public class VisibilityLog : MonoBehaviour
{
    public static int BecameVisibleCount;

    void OnBecameVisible()
    {
        ++BecameVisibleCount;
        Debug.Log("visible " + name + " " + Time.frameCount);
    }

    void OnBecameInvisible()
    {
        Debug.Log("invisible " + name + " " + Time.frameCount);
    }
}
