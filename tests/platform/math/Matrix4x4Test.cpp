/*
 * Verifies 4x4 matrices by their effect on points as well as by their elements. Builders such as
 * TRS, Perspective, Ortho and LookAt are fed points whose images can be worked out by hand, and
 * products and inverses are checked against each other. Vectors are columns, so in a product the
 * right-hand matrix acts first.
 */
#include "platform/math/Matrix4x4.h"

#include "tests/platform/math/MathTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares element by element, so tol bounds each difference on its own. It stops at the first one
// that is too large and names its row and column.
testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(a(r, c) - b(r, c)) > tol) {
                return testing::AssertionFailure()
                       << "element (" << r << ", " << c << "): " << a(r, c) << " vs " << b(r, c);
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST(Matrix4x4, StorageIsColumnMajor) {
    // Element (r, c) sits at m[c * 4 + r], so the translation in column 3 fills m[12] to m[14],
    // and (3, 0) is m[3].
    Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    t(3, 0) = 7;
    EXPECT_EQ(t.m[3], 7.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    EXPECT_EQ(t.transpose()(0, 3), 7.0f);
    EXPECT_EQ(t.transpose()(3, 0), 1.0f);
    EXPECT_TRUE(Matrix4x4() == Matrix4x4::zero);
}

TEST(Matrix4x4, TrsMatchesScalingRotatingAndTranslatingByHand) {
    const Vector3 pos(5, -2, 7);
    const Quaternion rot = Quaternion::Euler(30, -60, 15);
    // Uneven scale with a negative axis makes a wrong order of scaling and rotating show up in the
    // results.
    const Vector3 scale(2, 0.5f, -3);
    const Matrix4x4 trs = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 points[] = {Vector3::zero, Vector3(1, 2, 3), Vector3(-4, 0.25f, 9)};
    for (const auto& p : points) {
        const Vector3 expected = rot * Vector3::Scale(p, scale) + pos;
        EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), expected, 1e-4f)) << p;
        EXPECT_TRUE(Near(trs.MultiplyPoint(p), expected, 1e-4f)) << p;
        // MultiplyVector leaves the translation out, so pos is missing from the expected value.
        EXPECT_TRUE(Near(trs.MultiplyVector(p), rot * Vector3::Scale(p, scale), 1e-4f)) << p;
        const Vector4 h = trs * Vector4(p, 0.0f); // w = 0: a direction, not translated
        EXPECT_TRUE(Near(Vector3(h), rot * Vector3::Scale(p, scale), 1e-4f)) << p;
    }
    EXPECT_TRUE(
        NearMatrix(trs, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale), 1e-5f));
}

TEST(Matrix4x4, ProductAppliesTheRightOperandFirst) {
    const Matrix4x4 a = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3::one);
    const Matrix4x4 b = Matrix4x4::TRS(Vector3(-1, 0, 4), Quaternion::Euler(45, 0, 10), Vector3(1, 2, 3));
    const Vector3 p(0.5f, -1, 2);
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
    // Tolerance 0: multiplying by identity must not change an element even by rounding.
    EXPECT_TRUE(NearMatrix(a * Matrix4x4::identity, a, 0.0f));
}

TEST(Matrix4x4, InverseTimesMatrixIsIdentity) {
    Matrix4x4 dense;
    // Filling m in storage order makes the bottom row (3, 0.5, -1, 2). An inverse that assumed the
    // usual (0, 0, 0, 1) would fail here.
    const float values[16] = {2, -1, 0, 3, 1, 4, -2, 0.5f, 0, 3, 5, -1, 7, 0.25f, 1, 2};
    for (int i = 0; i < 16; ++i)
        dense.m[i] = values[i];
    const Matrix4x4 cases[] = {
        Matrix4x4::identity,
        Matrix4x4::TRS(Vector3(100, -20, 3), Quaternion::Euler(12, 250, -40), Vector3(0.5f, 4, 2)),
        Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.1f, 500),
        Matrix4x4::Ortho(-8, 8, -4.5f, 4.5f, -10, 10),
        dense,
    };
    for (const auto& m : cases) {
        // The product is tried on both sides, for affine, projection and dense matrices alike.
        const Matrix4x4 inv = m.inverse();
        EXPECT_TRUE(NearMatrix(inv * m, Matrix4x4::identity, 1e-4f));
        EXPECT_TRUE(NearMatrix(m * inv, Matrix4x4::identity, 1e-4f));
    }
    // For a pure scale the determinant is the product of the factors, 2 * 3 * 4 = 24.
    EXPECT_NEAR(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f, 1e-5f);
    EXPECT_NEAR(dense.determinant(), dense.transpose().determinant(), 1e-3f);
    // Singular: a zero scale axis.
    EXPECT_TRUE(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse() == Matrix4x4::zero);
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumToGlClipSpace) {
    const float fov = 60, aspect = 2, n = 0.5f, f = 100;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, n, f);
    // Half the height of the near plane: 0.5 * tan(30°) ≈ 0.289. Times the aspect of 2, half the
    // width is about 0.577.
    const float halfH = n * std::tan(fov * 0.5f * Mathf::Deg2Rad);
    // The view looks down -z, so points in front have negative z. After the divide by w, the near
    // plane lands on -1 and the far plane on +1.
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -n)), Vector3(0, 0, -1), 1e-4f));
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -f)), Vector3(0, 0, 1), 1e-4f));
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(halfH * aspect, halfH, -n)), Vector3(1, 1, -1), 1e-4f));
    // Far corner scales with distance.
    const float farH = halfH * f / n;
    // farH is about 0.289 * 200 = 57.7; the larger coordinates get a wider tolerance.
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(-farH * aspect, farH, -f)), Vector3(-1, 1, 1), 1e-3f));
}

TEST(Matrix4x4, OrthoMapsTheBoxToGlClipSpace) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 6, -1, 3, 0.5f, 20);
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -1, -0.5f)), Vector3(-1, -1, -1)));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(6, 3, -20)), Vector3(1, 1, 1)));
    // The middle of the box: x (-4 + 6) / 2 = 1, y (-1 + 3) / 2 = 1, and z -(0.5 + 20) / 2 =
    // -10.25.
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(1, 1, -10.25f)), Vector3(0, 0, 0)));
}

TEST(Matrix4x4, LookAtPlacesPlusZOnTheTarget) {
    const Vector3 eye(3, 4, -5), target(-1, 0, 2);
    const Matrix4x4 m = Matrix4x4::LookAt(eye, target, Vector3::up);
    // The offset (4, 4, -7) has length sqrt(81) = 9, so local (0, 0, 9) must land on the target.
    const float dist = Vector3::Distance(eye, target);
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::zero), eye));
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3(0, 0, dist)), target, 1e-4f));
    // LookAt maps local to world, so it takes the inverse to bring a world point into the local
    // frame.
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(target), Vector3(0, 0, dist), 1e-4f));
    // The local x axis stays horizontal.
    EXPECT_NEAR(m.MultiplyVector(Vector3::right).y, 0.0f, 1e-5f);
}

} // namespace
