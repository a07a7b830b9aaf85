using KyvexEngine;

// Drives the door, one step an Update, logging for DoorPortalCheck.py:
//   2: "close <frame count>" as it closes the door portal
//   4: "open <frame count>" as it opens it again
public class DoorCheck : MonoBehaviour
{
    int updates;

    void Update()
    {
        ++updates;
        if (updates != 2 && updates != 4)
            return;
        OcclusionPortal door = GameObject.Find("Door").GetComponent<OcclusionPortal>();
        door.open = updates == 4;
        Debug.Log((door.open ? "open " : "close ") + Time.frameCount);
    }
}
