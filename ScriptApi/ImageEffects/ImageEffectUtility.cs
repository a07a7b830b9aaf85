using System;

namespace KyvexEngine.ImageEffects
{
    // Helpers shared by the distortion effects, and two plain copies kept
    // for older scripts. Stateless.
    public static class ImageEffectUtility
    {
        // Rotates the image by `angle` degrees around `center` within
        // `radius` (screen units) with every pass of `material`. On a target
        // stored upside down (negative texel height) the centre and the
        // direction are mirrored so the result looks the same.
        public static void DrawRotationDistortion(Material material, RenderTexture source, RenderTexture destination,
                                                  float angle, Vector2 center, Vector2 radius)
        {
            if (source.texelSize.y < 0.0f)
            {
                center.y = 1.0f - center.y;
                angle = -angle;
            }
            Matrix4x4 rotation = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(0, 0, angle), Vector3.one);
            material.SetMatrix(EffectParameters.RotationMatrix, rotation);
            material.SetVector(EffectParameters.CenterRadius, new Vector4(center.x, center.y, radius.x, radius.y));
            material.SetFloat(EffectParameters.Angle, angle * 0.017453292f);
            Graphics.Blit(source, destination, material);
        }

        [Obsolete("Use Graphics.Blit(source,dest) instead")]
        public static void CopyPlain(RenderTexture source, RenderTexture destination) { Graphics.Blit(source, destination); }

        [Obsolete("Use Graphics.Blit(source, destination, material) instead")]
        public static void CopyWithMaterial(Material material, RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination, material);
        }
    }
}
