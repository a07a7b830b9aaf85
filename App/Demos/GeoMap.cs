using KyvexEngine;

namespace KyvexApp
{
    // A map of a latitude/longitude box laid over its renderer's world
    // bounds: markers go on the ground (y 0) at their place, north toward -z.
    // Instance is the last map awake. Main thread only.
    public class GeoMap : MonoBehaviour
    {
        public static GeoMap Instance;

        public GameObject Map;
        public GameObject MarkerPrefab;
        public double MinLatitude;
        public double MinLongitude;
        public double MaxLatitude;
        public double MaxLongitude;

        void Awake() { Instance = this; }

        void Start() { DebugConsole.Log(AppTexts.LogMapSize + Map.GetComponent<Renderer>().bounds.size); }

        public GameObject PlaceMarker(double latitude, double longitude)
        {
            var marker = (GameObject)Instantiate(MarkerPrefab);
            marker.transform.position = Position(Map.GetComponent<Renderer>().bounds, latitude, longitude);
            return marker;
        }

        // The world position of a place over the bounds; a box without
        // extent along an axis puts every place at the bounds' centre there.
        public Vector3 Position(Bounds bounds, double latitude, double longitude)
        {
            double x = Along(bounds.min.x, bounds.size.x, longitude, MinLongitude, MaxLongitude);
            double z = -Along(bounds.min.z, bounds.size.z, latitude, MinLatitude, MaxLatitude);
            return new Vector3((float)x, 0f, (float)z);
        }

        static double Along(double start, double size, double value, double min, double max)
        {
            if (max == min)
                return start + size / 2;
            return start + (value - min) * size / (max - min);
        }
    }
}
