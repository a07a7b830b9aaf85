// Bindings of KyvexEngine.Matrix4x4 (16 column-major floats, the layout of
// Matrix4x4f): inverse, transpose, the identity test and the TRS, orthographic
// and perspective constructions. A singular matrix inverts to the zero
// matrix. Pure; any thread.
#include <string>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
Matrix4x4f Matrix4x4_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(*m, inverse);
    return inverse;
}

uint8_t Matrix4x4_Invert(const Matrix4x4f* m, Matrix4x4f* inverse) { return Matrix4x4f::InvertFull(*m, *inverse); }

Matrix4x4f Matrix4x4_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f transposed = *m;
    return transposed.Transpose();
}

// Every element within 1e-5 of the identity's.
uint8_t Matrix4x4_get_isIdentity(const Matrix4x4f* self) { return self->IsIdentity(0.00001f); }

Matrix4x4f Matrix4x4_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f m;
    return m.SetTRS(*position, *rotation, *scale);
}

Matrix4x4f Matrix4x4_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    return m.SetOrtho(left, right, bottom, top, zNear, zFar);
}

// Vertical field of view in degrees.
Matrix4x4f Matrix4x4_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    return m.SetPerspective(fov, aspect, zNear, zFar);
}
}

void RegisterMatrix4x4Bindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"INTERNAL_CALL_Inverse", SCRIPTING_BINDING(Matrix4x4_Inverse)},
        {"INTERNAL_CALL_Transpose", SCRIPTING_BINDING(Matrix4x4_Transpose)},
        {"INTERNAL_CALL_Invert", SCRIPTING_BINDING(Matrix4x4_Invert)},
        {"get_isIdentity", SCRIPTING_BINDING(Matrix4x4_get_isIdentity)},
        {"INTERNAL_CALL_TRS", SCRIPTING_BINDING(Matrix4x4_TRS)},
        {"Ortho", SCRIPTING_BINDING(Matrix4x4_Ortho)},
        {"Perspective", SCRIPTING_BINDING(Matrix4x4_Perspective)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Matrix4x4::") + binding.name).c_str(), binding.function);
}
