#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"

#include <cmath>
#include <vector>
#include <xmmintrin.h>

namespace
{
const int kN = SphericalHarmonicsL2::kCoefficientCount;

// Storage factors K_k = C_k * A_l / pi.
const float kStorageFactors[kN] = {0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.27313709f,
                                   -0.27313709f, 0.07884789f, -0.27313709f, 0.13656855f};
const float kDirectionalNormalization = 2.956793f; // 16 pi / 17
// C_k: Y_k(n) = C_k m_k(n), m_k the monomials the shaders weigh the stored
// coefficients by (1, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2).
const float kBasisFactors[kN] = {0.2820948f,  -0.4886025f, 0.4886025f, -0.4886025f, 1.0925485f,
                                 -1.0925485f, 0.3153916f,  -1.0925485f, 0.5462742f};

// Basis values Y_k(n) with the engine's sign convention.
void GetSHBasis(const Vector3f& n, float out[kN])
{
    const float* c = kBasisFactors;
    out[0] = c[0];
    out[1] = c[1] * n.y;
    out[2] = c[2] * n.z;
    out[3] = c[3] * n.x;
    out[4] = c[4] * n.x * n.y;
    out[5] = c[5] * n.y * n.z;
    out[6] = c[6] * (3.0f * n.z * n.z - 1.0f);
    out[7] = c[7] * n.x * n.z;
    out[8] = c[8] * (n.x * n.x - n.y * n.y);
}

// A monomial c * x^a y^b z^c of a basis polynomial.
struct Monomial
{
    double coefficient;
    int px, py, pz;
};

// The basis functions as polynomials, with exact constants.
std::vector<Monomial> BasisPolynomial(int k)
{
    const double pi = 3.14159265358979323846;
    const double c0 = 0.5 / std::sqrt(pi);
    const double c1 = std::sqrt(3.0 / (4.0 * pi));
    const double c4 = std::sqrt(15.0 / (4.0 * pi));
    const double c6 = std::sqrt(5.0 / (16.0 * pi));
    const double c8 = std::sqrt(15.0 / (16.0 * pi));
    switch (k)
    {
        case 0: return {{c0, 0, 0, 0}};
        case 1: return {{-c1, 0, 1, 0}};
        case 2: return {{c1, 0, 0, 1}};
        case 3: return {{-c1, 1, 0, 0}};
        case 4: return {{c4, 1, 1, 0}};
        case 5: return {{-c4, 0, 1, 1}};
        case 6: return {{2.0 * c6, 0, 0, 2}, {-c6, 2, 0, 0}, {-c6, 0, 2, 0}}; // 3z^2 - 1 on the sphere
        case 7: return {{-c4, 1, 0, 1}};
        default: return {{c8, 2, 0, 0}, {-c8, 0, 2, 0}};
    }
}

// The integral of x^a y^b z^c over the unit sphere (exact): zero for any odd
// power, else 2 G((a+1)/2) G((b+1)/2) G((c+1)/2) / G((a+b+c+3)/2).
double SphereMonomialIntegral(int a, int b, int c)
{
    if ((a | b | c) & 1)
        return 0.0;
    return 2.0 * std::tgamma((a + 1) * 0.5) * std::tgamma((b + 1) * 0.5) * std::tgamma((c + 1) * 0.5) /
           std::tgamma((a + b + c + 3) * 0.5);
}

struct ProductTerm
{
    int i, j, k;
    float value; // the integral of Y_i Y_j Y_k
};

// The non-zero triple-product integrals, computed once from the polynomials.
const std::vector<ProductTerm>& GetProductTerms()
{
    static const std::vector<ProductTerm> terms = [] {
        std::vector<ProductTerm> result;
        for (int i = 0; i < kN; ++i)
            for (int j = 0; j < kN; ++j)
                for (int k = 0; k < kN; ++k)
                {
                    double sum = 0.0;
                    for (const Monomial& a : BasisPolynomial(i))
                        for (const Monomial& b : BasisPolynomial(j))
                            for (const Monomial& c : BasisPolynomial(k))
                                sum += a.coefficient * b.coefficient * c.coefficient *
                                       SphereMonomialIntegral(a.px + b.px + c.px, a.py + b.py + c.py, a.pz + b.pz + c.pz);
                    if (std::fabs(sum) > 1e-9)
                        result.push_back({i, j, k, float(sum)});
                }
        return result;
    }();
    return terms;
}

// out_k = sum over i, j of a_i b_j * integral(Y_i Y_j Y_k): the product of two
// functions projected back onto the nine coefficients. Lanes 0-2 hold the
// red, green and blue channels, so all three are multiplied at once.
void SHProduct(const __m128 a[kN], const __m128 b[kN], __m128 out[kN])
{
    for (int k = 0; k < kN; ++k)
        out[k] = _mm_setzero_ps();
    for (const ProductTerm& t : GetProductTerms())
        out[t.k] = _mm_add_ps(out[t.k], _mm_mul_ps(_mm_mul_ps(a[t.i], b[t.j]), _mm_set1_ps(t.value)));
}
}

void GetSHPolynomials(const Vector3f& n, float out[9])
{
    out[0] = 1.0f;
    out[1] = n.y;
    out[2] = n.z;
    out[3] = n.x;
    out[4] = n.x * n.y;
    out[5] = n.y * n.z;
    out[6] = 3.0f * n.z * n.z - 1.0f;
    out[7] = n.x * n.z;
    out[8] = n.x * n.x - n.y * n.y;
}

void SphericalHarmonicsL2::SetZero()
{
    for (float& v : sh)
        v = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kChannelCount * kN; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kChannelCount * kN; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    for (int channel = 0; channel < kChannelCount; ++channel)
        GetCoefficient(channel, 0) += color[channel];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    float basis[kN];
    GetSHBasis(direction, basis);
    for (int channel = 0; channel < kChannelCount; ++channel)
    {
        float scaled = color[channel] * kDirectionalNormalization;
        for (int k = 0; k < kN; ++k)
            GetCoefficient(channel, k) += scaled * basis[k] * kStorageFactors[k];
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const float probe[12], float weight)
{
    SphericalHarmonicsL2 l1;
    static const int kTargets[4] = {0, 3, 1, 2}; // constant, x, y, z
    for (int channel = 0; channel < kChannelCount; ++channel)
        for (int term = 0; term < 4; ++term)
            l1.GetCoefficient(channel, kTargets[term]) = probe[channel * 4 + term];
    AddWeighted(l1, weight);
}

void SphericalHarmonicsL2::ApproximateLinearToGamma()
{
    // The plain coefficients of the lighting the shaders evaluate (the sum of
    // the stored coefficients times their monomials), one channel per lane:
    // the polynomial is applied to that function, so that a uniform light of
    // 1 stays 1 and a light of 0.5 becomes p(0.5).
    __m128 u[kN];
    for (int k = 0; k < kN; ++k)
        u[k] = _mm_mul_ps(_mm_setr_ps(GetCoefficient(0, k), GetCoefficient(1, k), GetCoefficient(2, k), 0.0f),
                          _mm_set1_ps(1.0f / kBasisFactors[k]));

    __m128 square[kN], cube[kN];
    SHProduct(u, u, square);
    SHProduct(square, u, cube);

    for (int k = 0; k < kN; ++k)
    {
        __m128 v = _mm_mul_ps(u[k], _mm_set1_ps(2.3f));
        v = _mm_sub_ps(v, _mm_mul_ps(square[k], _mm_set1_ps(2.05455f)));
        v = _mm_add_ps(v, _mm_mul_ps(cube[k], _mm_set1_ps(0.754545f)));
        v = _mm_mul_ps(v, _mm_set1_ps(kBasisFactors[k]));
        float lanes[4];
        _mm_storeu_ps(lanes, v);
        for (int channel = 0; channel < kChannelCount; ++channel)
            GetCoefficient(channel, k) = lanes[channel];
    }
}

float SphericalHarmonicsL2::Evaluate(int channel, const Vector3f& n) const
{
    float m[kN];
    GetSHPolynomials(n, m);
    float sum = 0.0f;
    for (int k = 0; k < kN; ++k)
        sum += GetCoefficient(channel, k) * m[k];
    return sum;
}
