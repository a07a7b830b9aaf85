#pragma once
// What light culling reads of a camera: its frustum planes, world-to-clip
// matrix, position and view direction, clip distances, shadow distance and
// culling mask. The camera's render culls the light manager's lights with it
// (CullLights) before it ranks the lights of its visible renderers.
// Threading: main thread.

class Camera;
struct LightCullingCamera;

void GetLightCullingCamera(Camera& camera, LightCullingCamera& out);
