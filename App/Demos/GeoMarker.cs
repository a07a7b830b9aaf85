using KyvexEngine;

namespace KyvexApp
{
    // A place on the scene's GeoMap: its marker is placed when it starts.
    public class GeoMarker : MonoBehaviour
    {
        public double Latitude;
        public double Longitude;
        public GameObject Marker;

        void Start() { Marker = GeoMap.Instance.PlaceMarker(Latitude, Longitude); }
    }
}
