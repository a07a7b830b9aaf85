using System.Collections.Generic;
using KyvexEngine;

// Drops a 10 x 10 grid of three-box stacks onto a plane and logs, every 30
// frames, "pile at frame N below B" with B the boxes under the plane's top.
public class PileLogger : MonoBehaviour
{
    const float PlaneHeight = -3.0f;
    readonly List<Transform> boxes = new List<Transform>();
    int frames;

    void Start()
    {
        GameObject plane = GameObject.CreatePrimitive(PrimitiveType.Plane);
        plane.transform.position = new Vector3(0, PlaneHeight, 0);
        plane.transform.localScale = new Vector3(4, 1, 4);
        for (int i = 0; i < 300; i++)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
            box.transform.position = new Vector3(i % 10 - 4.5f, 2 + i / 100 * 1.2f, i / 10 % 10 - 4.5f);
            box.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);
            box.AddComponent<Rigidbody>();
            boxes.Add(box.transform);
        }
    }

    void Update()
    {
        if (++frames % 30 != 0)
            return;
        int below = 0;
        foreach (Transform box in boxes)
            if (box.position.y < PlaneHeight)
                below++;
        Debug.Log("pile at frame " + frames + " below " + below);
    }
}
