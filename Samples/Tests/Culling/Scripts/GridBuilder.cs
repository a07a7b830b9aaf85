using KyvexEngine;

// Builds the grid from the scene's one cube, then drives the camera, one
// step an Update, logging for CullingFrameCheck.py:
//   1: nothing (the first render sees the grid)
//   2: "clip <16 values>" (projection x view, row by row) and "position x y
//      z" of the camera, "seen <OnBecameVisible calls so far>", then
//      "turn <frame count>" as it turns 180 degrees about the vertical
//   4: "back <frame count>" as it turns back and limits layer 0 to a
//      spherical distance of 10
public class GridBuilder : MonoBehaviour
{
    int updates;

    void Start()
    {
        GameObject cube = GameObject.Find("Cube");
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
            {
                GameObject copy = i == 0 && j == 0 ? cube
                    : (GameObject)Object.Instantiate(cube, new Vector3(-19 + 2 * i, 0, 1 + 2 * j), Quaternion.identity);
                copy.name = "Cube " + i + " " + j;
            }
    }

    void Update()
    {
        ++updates;
        Camera view = GetComponent<Camera>();
        if (updates == 2)
        {
            Matrix4x4 clip = view.projectionMatrix * view.worldToCameraMatrix;
            string text = "clip";
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    text += " " + clip[row, column].ToString("R");
            Debug.Log(text);
            Vector3 at = transform.position;
            Debug.Log("position " + at.x.ToString("R") + " " + at.y.ToString("R") + " " + at.z.ToString("R"));
            Debug.Log("seen " + VisibilityLog.BecameVisibleCount);
            transform.Rotate(0, 180, 0, Space.World);
            Debug.Log("turn " + Time.frameCount);
        }
        else if (updates == 4)
        {
            transform.Rotate(0, 180, 0, Space.World);
            float[] distances = new float[32];
            distances[0] = 10;
            view.layerCullDistances = distances;
            view.layerCullSpherical = true;
            Debug.Log("back " + Time.frameCount);
        }
    }
}
