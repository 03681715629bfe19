#pragma once

namespace Plinth {

struct Vector2 {
    float x = 0;
    float y = 0;
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A 3x3 float matrix for 2-D homogeneous transforms: a point (x, y) is the column (x, y, 1)
// and the translation lives in column 2. Every elementary operation multiplies on the left,
// so the newest one is applied last to a point.
class Matrix3x3 {
public:
    Matrix3x3() { SetIdentity(); }

    // out := this x other; out may be this or other.
    void Multiply(const Matrix3x3& other, Matrix3x3& out) const;
    // The third row is ignored.
    Vector2 TransformPoint(const Vector2& point) const;
    Vector3 TransformVector(const Vector3& vector) const;

    void SetIdentity();
    void Assign(const Matrix3x3& other) { *this = other; }
    void Translate(float tx, float ty);
    // A positive angle turns from +x towards -y: counter-clockwise on a screen whose y points down.
    void Rotate(float angle);
    void Scale(float sx, float sy);

    float m[3][3];  // [row][column]
};

// A 2-D transform that keeps a translation, one rotation or one scale in simple fields the
// drawing context can blit from directly, and gives them up for the full matrix when the
// calls no longer fit that form.
class AffineTransform {
public:
    void Translate(float tx, float ty);
    void Rotate(float angle);
    void Scale(float sx, float sy);
    const Matrix3x3& GetMatrix();

    // Read directly by the drawing context while fullMatrix is clear. In simple form the transform
    // is T(post) x S(scale) with hasScale, T(post) x R(rotation) x T(pre) with hasRotation, else
    // T(post) x T(pre).
    Matrix3x3 matrix;
    bool needsRebuild = true;
    bool fullMatrix = false;
    bool hasRotation = false;
    bool hasScale = false;
    Vector2 preTranslation;
    Vector2 postTranslation;
    Vector2 scale{1, 1};
    float rotation = 0;

private:
    void Rebuild();
    void SwitchToFullMatrix();
    bool HasPostTranslation() const { return postTranslation.x != 0 || postTranslation.y != 0; }
};

}  // namespace Plinth
