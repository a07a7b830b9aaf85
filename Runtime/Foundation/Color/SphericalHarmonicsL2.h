#pragma once
// SphericalHarmonicsL2: diffuse lighting from all directions as nine
// spherical-harmonic coefficients (bands 0-2) per colour channel, stored
// pre-multiplied (basis constants and the clamped-cosine convolution folded
// in) so that the lighting in unit direction n is the plain sum of
// coefficient[k] * m_k(n) with m = 1, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2.
// Plain value type.

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct SphericalHarmonicsL2
{
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;

    // Red 0-8, then green 0-8, then blue 0-8.
    float sh[kChannelCount * kCoefficientCount] = {};

    float& GetCoefficient(int channel, int k) { return sh[channel * kCoefficientCount + k]; }
    float GetCoefficient(int channel, int k) const { return sh[channel * kCoefficientCount + k]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // A uniform term: coefficient 0 of each channel += the colour's channel.
    void AddAmbientLight(const ColorRGBAf& color);
    // A directional light arriving along unit `direction`; its value in that
    // direction is exactly the colour.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // A first-order probe: per channel (red, green, blue) the four floats
    // constant, x, y, z; added with the weight.
    void AddWeightedL1(const float probe[12], float weight);
    // Applies an approximation of the linear-to-gamma curve to the lighting
    // function itself (a cubic in spherical-harmonic products).
    void ApproximateLinearToGamma();

    // The lighting of one channel in unit direction n.
    float Evaluate(int channel, const Vector3f& n) const;
};

// The nine polynomials m_k at n.
void GetSHPolynomials(const Vector3f& n, float out[9]);
