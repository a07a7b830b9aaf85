using KyvexEngine;

// Loads the level "Swapped" on top of the first one in its second update
// and "Wider" in its fourth, and logs "still running" in its sixth, for the
// player test.
public class NavMeshCheck : MonoBehaviour
{
    int updates;

    void Update()
    {
        ++updates;
        if (updates == 2)
            Application.LoadLevelAdditive("Swapped");
        else if (updates == 4)
            Application.LoadLevelAdditive("Wider");
        else if (updates == 6)
            Debug.Log("still running");
    }
}
