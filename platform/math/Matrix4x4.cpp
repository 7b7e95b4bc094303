/*
 * Multiplies and inverts 4x4 matrices and builds transforms and projections. The determinant and
 * the inverse share one set of 2x2 minors, kept in double and narrowed to float only in the
 * result. Rotate and LookAt are special cases of TRS. Scale and the projections write only some
 * elements and rely on a default matrix being zero.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>

// Column c of the result is a applied to column c of b, so b acts first.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r.m[c * 4 + row] = a.m[row] * b.m[c * 4] + a.m[4 + row] * b.m[c * 4 + 1] +
                               a.m[8 + row] * b.m[c * 4 + 2] + a.m[12 + row] * b.m[c * 4 + 3];
        }
    }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    // With a Perspective matrix h.w is -p.z, so a point at z = -10 has x and y divided by 10.
    const Vector4 h = *this * Vector4(p, 1.0f);
    const float invW = 1.0f / h.w;
    return {h.x * invW, h.y * invW, h.z * invW};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            t.m[c * 4 + r] = m[r * 4 + c];
    }
    return t;
}

namespace {

// 2x2 minors of the top two rows (s) and bottom two rows (c); every cofactor of a 4x4
// matrix is a sum of three products of an element with one of these. Double precision
// because camera matrices with large translations lose digits here.
struct Minors {
    double s[6];
    double c[6];
};

// Both arrays list column pairs in the order 01, 02, 03, 12, 13, 23, so s[i] and c[5 - i] cover
// complementary columns. Determinant and inverse depend on this order.
Minors ComputeMinors(const Matrix4x4& a) {
    auto e = [&a](int r, int c) { return static_cast<double>(a(r, c)); };
    Minors k{};
    k.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    k.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    k.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    k.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    k.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    k.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    k.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    k.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    k.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    k.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    k.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    k.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    return k;
}

// Expands along the top two rows; the minus signs belong to column pairs 02 and 13.
double Determinant(const Minors& k) {
    return k.s[0] * k.c[5] - k.s[1] * k.c[4] + k.s[2] * k.c[3] + k.s[3] * k.c[2] - k.s[4] * k.c[1] +
           k.s[5] * k.c[0];
}

} // namespace

float Matrix4x4::determinant() const {
    return static_cast<float>(Determinant(ComputeMinors(*this)));
}

Matrix4x4 Matrix4x4::inverse() const {
    const Minors k = ComputeMinors(*this);
    const double det = Determinant(k);
    // Only an exact zero counts as singular, so a tiny determinant is still inverted; NaN or
    // infinity also ends here.
    if (det == 0.0 || !std::isfinite(det))
        return zero;
    const double inv = 1.0 / det;
    auto e = [this](int r, int c) { return static_cast<double>((*this)(r, c)); };
    const double* s = k.s;
    const double* c = k.c;
    // Transposed cofactors: adj[row][col] leaves out row col and column row of the source, so the
    // left two columns use c and the right two use s.
    const double adj[4][4] = {
        {e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3], -e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3],
         e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3], -e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]},
        {-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1], e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1],
         -e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1], e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]},
        {e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0], -e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0],
         e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0], -e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]},
        {-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0], e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0],
         -e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0], e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]},
    };
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            r(row, col) = static_cast<float>(adj[row][col] * inv);
    }
    return r;
}

// rot must have unit length for a pure rotation. A quarter turn about z has z = w = 0.7071, so the
// first column becomes (0, scale.x, 0).
Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale) {
    const float x = rot.x, y = rot.y, z = rot.z, w = rot.w;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float wx = w * x, wy = w * y, wz = w * z;
    // Columns are the rotated, scaled basis vectors.
    return {
        {(1.0f - 2.0f * (yy + zz)) * scale.x, 2.0f * (xy + wz) * scale.x, 2.0f * (xz - wy) * scale.x, 0.0f},
        {2.0f * (xy - wz) * scale.y, (1.0f - 2.0f * (xx + zz)) * scale.y, 2.0f * (yz + wx) * scale.y, 0.0f},
        {2.0f * (xz + wy) * scale.z, 2.0f * (yz - wx) * scale.z, (1.0f - 2.0f * (xx + yy)) * scale.z, 0.0f},
        {pos.x, pos.y, pos.z, 1.0f}};
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 r = identity;
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    return TRS(Vector3::zero, q, Vector3::one);
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 r;
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    r.m[15] = 1.0f;
    return r;
}

// With left 0 and right 800 the x scale is 0.0025 and the offset -1, so x = 400 lands on 0.
// Opposite planes must differ, or the divisions are by zero.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // With zNear 1 and zFar 3 the two depth terms are -2 and -3: z = -1 gives -1 / 1 = -1 and z =
    // -3 gives 3 / 3 = 1.
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::one);
}
