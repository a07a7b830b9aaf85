using KyvexEngine;

// Logs the walk's OnStep event: "step <figure> <parameter> at <time>".
public class StepListener : MonoBehaviour
{
    void OnStep(int foot)
    {
        Debug.Log("step " + name + " " + foot + " at " + Time.time.ToString("F4"));
    }
}
