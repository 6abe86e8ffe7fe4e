// Vectors and matrices of three dimensions in double precision: products, the eigen
// decomposition of a symmetric matrix (Jacobi rotations) and the rotation nearest to a matrix.
#pragma once

#include <array>
#include <cmath>

namespace vorn {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<double, 9>;  // row-major

inline double dot(const Vector3& a, const Vector3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// a / |a|; the z axis for the zero vector.
inline Vector3 normalised(const Vector3& a) {
  const double length = std::sqrt(dot(a, a));
  if (!(length > 0.0)) return {0, 0, 1};
  return {a[0] / length, a[1] / length, a[2] / length};
}

inline Vector3 column(const Matrix3& m, int c) {
  return {m[std::size_t(c)], m[std::size_t(3 + c)], m[std::size_t(6 + c)]};
}

inline Matrix3 fromColumns(const Vector3& a, const Vector3& b, const Vector3& c) {
  return {a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]};
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b);

// Eigenvalues of the symmetric matrix `m` in ascending order, and the matching unit
// eigenvectors as the columns of `vectors` (a right-handed orthonormal basis).
void symmetricEigen(const Matrix3& m, Vector3& values, Matrix3& vectors);

// The unit eigenvector of the smallest eigenvalue of the symmetric matrix `m`.
Vector3 smallestEigenvector(const Matrix3& m);

// The rotation (orthonormal, determinant +1) nearest to `m` in the Frobenius norm. When `m`
// has rank 2 the missing direction completes the frame; a matrix of lower rank gives the
// identity.
Matrix3 closestRotation(const Matrix3& m);

}  // namespace vorn
