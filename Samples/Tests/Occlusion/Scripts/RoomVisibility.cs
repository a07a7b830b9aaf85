using KyvexEngine;

// Logs its renderer's visibility changes with the frame they arrive in:
//   visible <name> <frame count>
//   invisible <name> <frame count>
public class RoomVisibility : MonoBehaviour
{
    void OnBecameVisible()
    {
        Debug.Log("visible " + name + " " + Time.frameCount);
    }

    void OnBecameInvisible()
    {
        Debug.Log("invisible " + name + " " + Time.frameCount);
    }
}
