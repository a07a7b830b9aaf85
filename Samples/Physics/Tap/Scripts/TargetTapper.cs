using KyvexEngine;

// Taps the screen centre at frames 5 and 20 ("no hit" or "hit" and the name
// of what was hit) and switches the target's collider on at frame 10, as a
// found image target would.
public class TargetTapper : MonoBehaviour
{
    void Update()
    {
        int frame = Time.frameCount;
        if (frame == 10)
            GameObject.Find("target").GetComponent<BoxCollider>().enabled = true;
        if (frame != 5 && frame != 20)
            return;
        Camera camera = Camera.main;
        Ray ray = camera.ScreenPointToRay(new Vector3(camera.pixelWidth * 0.5f, camera.pixelHeight * 0.5f, 0));
        RaycastHit hit;
        Debug.Log(Physics.Raycast(ray, out hit) ? "hit " + hit.collider.gameObject.name : "no hit");
    }
}
