using KyvexEngine;

// Sends three messages to its target at start: one it answers, one it does
// not while a receiver is required, one it does not while none is.
public class MessageSender : MonoBehaviour
{
    public GameObject target;

    void Start()
    {
        target.SendMessage("Ping", "sender", SendMessageOptions.RequireReceiver);
        target.SendMessage("Pong", null, SendMessageOptions.RequireReceiver);
        target.SendMessage("Quiet", null, SendMessageOptions.DontRequireReceiver);
        Debug.Log("messages sent");
    }
}

public class PingListener : MonoBehaviour
{
    void Ping(string from)
    {
        Debug.Log("ping heard from " + from);
    }
}
