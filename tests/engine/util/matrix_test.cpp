/*
 * Tests the 3x3 matrix and the AffineTransform built on top of it. The matrix tests fix the
 * conventions: points are columns, and each new operation multiplies on the left, so calls act in
 * the order they are made. The AffineTransform tests then check when it keeps separate fields for
 * translation, scale and rotation and when it changes to a full matrix, comparing both forms with
 * products made by the helpers below.
 */
#include "engine/util/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Plinth::AffineTransform;
using Plinth::Matrix3x3;

// Fills the matrix row by row. The list must hold at least nine values, as the iterator is not
// checked against its end.
Matrix3x3 Make(std::initializer_list<float> values) {
    Matrix3x3 m;
    auto it = values.begin();
    for (auto& row : m.m) {
        for (float& e : row) e = *it++;
    }
    return m;
}

// T, R and S each start from a default matrix, which is the identity, so the result is the
// elementary operation alone.
Matrix3x3 T(float x, float y) {
    Matrix3x3 m;
    m.Translate(x, y);
    return m;
}
Matrix3x3 R(float a) {
    Matrix3x3 m;
    m.Rotate(a);
    return m;
}
Matrix3x3 S(float x, float y) {
    Matrix3x3 m;
    m.Scale(x, y);
    return m;
}
// Lets expected values read as mathematics: in a * b the right-hand factor acts on a point first,
// so a later call stands further left.
Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b) {
    Matrix3x3 out;
    a.Multiply(b, out);
    return out;
}

// Compares element by element with an absolute tolerance, since products of rotations built in a
// different order differ in their last float digits.
void ExpectNear(const Matrix3x3& actual, const Matrix3x3& expected, const std::string& what = "") {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4) << what << " (" << r << "," << c << ")";
    }
}

// The first element of ab is 1*9 + 2*6 + 3*3 = 30. When the output is also an input, writing
// elements straight into it would spoil values still needed for later ones.
TEST(Matrix3x3, MultiplyIsRowTimesColumnAndMayAliasEitherSide) {
    const Matrix3x3 a = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Matrix3x3 b = Make({9, 8, 7, 6, 5, 4, 3, 2, 1});
    const Matrix3x3 ab = Make({30, 24, 18, 84, 69, 54, 138, 114, 90});
    Matrix3x3 third;
    a.Multiply(b, third);
    ExpectNear(third, ab);

    Matrix3x3 left = a;
    left.Multiply(b, left);
    ExpectNear(left, ab, "out is this");
    Matrix3x3 right = b;
    a.Multiply(right, right);
    ExpectNear(right, ab, "out is other");
    Matrix3x3 square = a;
    square.Multiply(square, square);
    ExpectNear(square, Make({30, 36, 42, 66, 81, 96, 102, 126, 150}), "all three");
}

TEST(Matrix3x3, ElementaryOperationsMultiplyOnTheLeft) {
    Matrix3x3 m;
    m.Translate(10, 0);
    m.Scale(2, 3);  // applied after the translation
    // x is (1 + 10) * 2 = 22 and y is 1 * 3; scaling first would have given x = 12.
    const Plinth::Vector2 p = m.TransformPoint({1, 1});
    EXPECT_FLOAT_EQ(p.x, 22);
    EXPECT_FLOAT_EQ(p.y, 3);

    // A positive angle turns +x towards -y.
    const Plinth::Vector2 q = R(static_cast<float>(M_PI / 2)).TransformPoint({1, 0});
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, -1, 1e-6);

    // The point transform ignores the third row; the vector transform uses all of it.
    const Matrix3x3 full = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Taken with an implied third coordinate of 1: 1 + 2 + 3 = 6 and 4 + 5 + 6 = 15, with no
    // division by the third row's 24.
    const Plinth::Vector2 fp = full.TransformPoint({1, 1});
    EXPECT_FLOAT_EQ(fp.x, 6);
    EXPECT_FLOAT_EQ(fp.y, 15);
    const Plinth::Vector3 fv = full.TransformVector({1, 0, 2});
    EXPECT_FLOAT_EQ(fv.x, 7);
    EXPECT_FLOAT_EQ(fv.y, 16);
    EXPECT_FLOAT_EQ(fv.z, 25);

    Matrix3x3 copy;
    copy.Assign(full);
    ExpectNear(copy, full);
    copy.SetIdentity();
    ExpectNear(copy, Matrix3x3());
}

TEST(AffineTransform, SimpleFormForTranslationThenRotation) {
    const float a = 0.7f;
    AffineTransform t;
    t.Translate(5, 7);
    t.Rotate(a);
    EXPECT_FALSE(t.fullMatrix);
    EXPECT_TRUE(t.hasRotation);
    EXPECT_FLOAT_EQ(t.preTranslation.x, 5);
    EXPECT_FLOAT_EQ(t.preTranslation.y, 7);
    // After a rotation a translation can no longer join preTranslation, so it goes to the field
    // applied last.
    t.Translate(1, 2);
    EXPECT_FLOAT_EQ(t.postTranslation.x, 1);
    EXPECT_FLOAT_EQ(t.postTranslation.y, 2);
    EXPECT_FALSE(t.fullMatrix);
    ExpectNear(t.GetMatrix(), T(1, 2) * R(a) * T(5, 7));
}

TEST(AffineTransform, ScaleStaysSimpleUntilItCannot) {
    AffineTransform t;
    t.Scale(2, 3);
    EXPECT_TRUE(t.hasScale);
    EXPECT_FALSE(t.fullMatrix);
    t.Rotate(0.5f);
    EXPECT_TRUE(t.fullMatrix);
    ExpectNear(t.GetMatrix(), R(0.5f) * S(2, 3));

    AffineTransform mirrored;
    // A negative factor leaves the simple form at once, even as the first call.
    mirrored.Scale(-1, 1);
    EXPECT_TRUE(mirrored.fullMatrix);
    ExpectNear(mirrored.GetMatrix(), S(-1, 1));

    AffineTransform shifted;
    shifted.Translate(4, 0);
    shifted.Scale(2, 2);
    EXPECT_TRUE(shifted.fullMatrix);
    ExpectNear(shifted.GetMatrix(), S(2, 2) * T(4, 0));
}

TEST(AffineTransform, NoFoldingPastAPendingPostTranslation) {
    AffineTransform scaled;
    scaled.Scale(2, 2);
    scaled.Translate(3, 0);
    // Merging the two scales into one factor of 4 would leave the shift of 3 unscaled and give 1 *
    // 4 + 3 = 7 instead of 10.
    scaled.Scale(2, 2);
    EXPECT_TRUE(scaled.fullMatrix);
    const Plinth::Vector2 p = scaled.GetMatrix().TransformPoint({1, 0});
    EXPECT_FLOAT_EQ(p.x, 10);  // (1 * 2 + 3) * 2
    EXPECT_FLOAT_EQ(p.y, 0);

    AffineTransform turned;
    turned.Translate(5, 7);
    turned.Rotate(0.3f);
    turned.Translate(1, 2);
    // The shift (1, 2) has to be turned by 0.4 as well, so adding the angles up to 0.7 would be
    // wrong.
    turned.Rotate(0.4f);
    EXPECT_TRUE(turned.fullMatrix);
    ExpectNear(turned.GetMatrix(), R(0.4f) * T(1, 2) * R(0.3f) * T(5, 7));
}

// Every short sequence of calls gives the product of the calls, and while the simple form is
// kept its fields alone say the same.
TEST(AffineTransform, AgreesWithTheProductOfItsCalls) {
    // One call in three forms: a letter for the failure message, the call itself and the matrix it
    // should amount to.
    struct Op {
        const char* name;
        std::function<void(AffineTransform&)> apply;
        Matrix3x3 m;
    };
    const std::vector<Op> ops = {
        {"T", [](AffineTransform& t) { t.Translate(3, -2); }, T(3, -2)},
        {"R", [](AffineTransform& t) { t.Rotate(0.6f); }, R(0.6f)},
        {"S", [](AffineTransform& t) { t.Scale(1.5f, 0.5f); }, S(1.5f, 0.5f)},
        {"N", [](AffineTransform& t) { t.Scale(-2, 1); }, S(-2, 1)},
    };
    for (int length = 1; length <= 4; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i) count *= static_cast<int>(ops.size());
        for (int code = 0; code < count; ++code) {
            AffineTransform t;
            Matrix3x3 expected;
            std::string name;
            // The digits of code in base 4, lowest first, pick the calls. With length 2, code 6 is
            // 2 + 1*4, which gives S then R. All lengths together make 4 + 16 + 64 + 256 = 340
            // sequences.
            for (int i = 0, c = code; i < length; ++i, c /= static_cast<int>(ops.size())) {
                const Op& op = ops[static_cast<size_t>(c) % ops.size()];
                op.apply(t);
                expected = op.m * expected;
                name += op.name;
            }
            if (!t.fullMatrix) {
                // Rebuilds the matrix from the fields in their fixed order: pre-translation,
                // scale, rotation, post-translation. A flag that is off means the field is
                // skipped.
                Matrix3x3 simple = T(t.preTranslation.x, t.preTranslation.y);
                if (t.hasScale) simple = S(t.scale.x, t.scale.y) * simple;
                if (t.hasRotation) simple = R(t.rotation) * simple;
                simple = T(t.postTranslation.x, t.postTranslation.y) * simple;
                ExpectNear(simple, expected, name + " simple");
            }
            ExpectNear(t.GetMatrix(), expected, name);
        }
    }
}

}  // namespace
