using KyvexEngine;

// Pops every queued GUI event in Update and logs its raw type and position.
public class EventPopper : MonoBehaviour
{
    readonly Event popped = new Event();

    void Update()
    {
        while (Event.PopEvent(popped))
            Debug.Log("popped " + popped.rawType + " at " + popped.mousePosition.x.ToString("R") + "," +
                      popped.mousePosition.y.ToString("R"));
    }
}
