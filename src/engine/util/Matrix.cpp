/*
 * Composes 2-D transforms from moves, turns and scalings, each multiplied on the left of what is
 * already there. AffineTransform first gathers its calls in plain fields and marks the matrix
 * stale, and GetMatrix folds them in on demand. A call that does not fit the fields brings the
 * matrix up to date and from then on works on it directly.
 */
#include "engine/util/Matrix.h"

#include <cmath>

namespace Plinth {

void Matrix3x3::Multiply(const Matrix3x3& other, Matrix3x3& out) const {
    // The product is gathered in r first because the elementary operations below pass *this as
    // both other and out; writing straight to out would overwrite terms still to be read.
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j];
    }
}

Vector2 Matrix3x3::TransformPoint(const Vector2& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

Vector3 Matrix3x3::TransformVector(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

void Matrix3x3::SetIdentity() {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
    }
}

void Matrix3x3::Translate(float tx, float ty) {
    Matrix3x3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    t.Multiply(*this, *this);
}

void Matrix3x3::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3x3 r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    r.Multiply(*this, *this);
}

void Matrix3x3::Scale(float sx, float sy) {
    Matrix3x3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    s.Multiply(*this, *this);
}

void AffineTransform::Translate(float tx, float ty) {
    if (fullMatrix) {
        matrix.Translate(tx, ty);
        return;
    }
    needsRebuild = true;
    // A move made after a rotation or scale must not be turned or scaled by it, so it is kept
    // apart.
    Vector2& t = hasRotation || hasScale ? postTranslation : preTranslation;
    t.x += tx;
    t.y += ty;
}

// Folding a rotation or scale into the simple fields while a post-translation is pending would
// apply it before that translation, not after: such calls take the full matrix instead.
void AffineTransform::Rotate(float angle) {
    if (!fullMatrix && !hasScale && !HasPostTranslation()) {
        needsRebuild = true;
        hasRotation = true;
        rotation += angle;
        return;
    }
    SwitchToFullMatrix();
    matrix.Rotate(angle);
}

void AffineTransform::Scale(float sx, float sy) {
    // Rebuild writes the scale without touching column 2, so an earlier move would stay unscaled:
    // Translate(10, 0) then Scale(2, 2) must take x = 1 to 22, not 12.
    const bool fits = !hasRotation && preTranslation.x == 0 && preTranslation.y == 0 && sx >= 0 && sy >= 0 &&
                      !HasPostTranslation();
    if (!fullMatrix && fits) {
        needsRebuild = true;
        hasScale = true;
        scale.x *= sx;
        scale.y *= sy;
        return;
    }
    SwitchToFullMatrix();
    matrix.Scale(sx, sy);
}

const Matrix3x3& AffineTransform::GetMatrix() {
    Rebuild();
    return matrix;
}

void AffineTransform::SwitchToFullMatrix() {
    if (fullMatrix) return;
    fullMatrix = true;
    // Brings pending fields into the matrix before the caller multiplies onto it.
    Rebuild();
}

void AffineTransform::Rebuild() {
    if (!needsRebuild) return;
    matrix.SetIdentity();
    matrix.m[0][2] = preTranslation.x;
    matrix.m[1][2] = preTranslation.y;
    needsRebuild = false;
    if (hasScale) {
        matrix.m[0][0] = scale.x;
        matrix.m[1][1] = scale.y;
    } else if (hasRotation) {
        // Multiplies on the left, so the pre-translation already in column 2 is turned as well.
        matrix.Rotate(rotation);
    }
    if (HasPostTranslation()) matrix.Translate(postTranslation.x, postTranslation.y);
}

}  // namespace Plinth
