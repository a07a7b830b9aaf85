using KyvexEngine;

// On the cube: sets its parent's Animator trigger "Go" at frame 30 and logs
// the cube's world position each frame after the frame's animation.
public class GoAtFrame30 : MonoBehaviour
{
    void Update()
    {
        if (Time.frameCount == 30)
            transform.parent.GetComponent<Animator>().SetTrigger("Go");
    }

    void LateUpdate()
    {
        Vector3 p = transform.position;
        Debug.Log("cube " + Time.frameCount + " t " + Time.time.ToString("R") + " x " + p.x.ToString("R") +
                  " y " + p.y.ToString("R") + " z " + p.z.ToString("R"));
    }
}
