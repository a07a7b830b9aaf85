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
            MirrorForFlippedTarget(source.texelSize.y, ref angle, ref center);
            Matrix4x4 rotation = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(0, 0, angle), Vector3.one);
            material.SetMatrix(EffectParameters.RotationMatrix, rotation);
            material.SetVector(EffectParameters.CenterRadius, new Vector4(center.x, center.y, radius.x, radius.y));
            material.SetFloat(EffectParameters.Angle, angle * 0.017453292f);
            Graphics.Blit(source, destination, material);
        }

        // A target stored upside down has a negative texel height.
        internal static void MirrorForFlippedTarget(float texelHeight, ref float angle, ref Vector2 center)
        {
            if (texelHeight < 0.0f)
            {
                center.y = 1.0f - center.y;
                angle = -angle;
            }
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
