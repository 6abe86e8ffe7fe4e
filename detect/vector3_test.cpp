// Tests of the small linear algebra: eigen decomposition of symmetric matrices and the nearest
// rotation of a matrix, including reflections and rank-deficient ones.
#include "detect/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace {

void expectRotation(const Matrix3& r) {
  const Vector3 c0 = column(r, 0), c1 = column(r, 1), c2 = column(r, 2);
  EXPECT_NEAR(dot(c0, c0), 1.0, 1e-12);
  EXPECT_NEAR(dot(c1, c1), 1.0, 1e-12);
  EXPECT_NEAR(dot(c0, c1), 0.0, 1e-12);
  EXPECT_NEAR(dot(cross(c0, c1), c2), 1.0, 1e-12);
}

TEST(Vector3, EigenDecompositionOfASymmetricMatrix) {
  // Q diag(1, 4, 9) Q^T for a rotation Q: the values back in ascending order, the vectors the
  // columns of Q up to sign.
  const double a = 0.7, b = -0.4;
  const Matrix3 qz = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  const Matrix3 qx = {1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
  const Matrix3 q = multiply(qz, qx);
  const Matrix3 d = {1, 0, 0, 0, 4, 0, 0, 0, 9};
  const Matrix3 qt = {q[0], q[3], q[6], q[1], q[4], q[7], q[2], q[5], q[8]};
  const Matrix3 m = multiply(multiply(q, d), qt);
  Vector3 values;
  Matrix3 vectors;
  symmetricEigen(m, values, vectors);
  EXPECT_NEAR(values[0], 1.0, 1e-12);
  EXPECT_NEAR(values[1], 4.0, 1e-12);
  EXPECT_NEAR(values[2], 9.0, 1e-12);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::fabs(dot(column(vectors, k), column(q, k))), 1.0, 1e-12);
  expectRotation(vectors);
  EXPECT_NEAR(std::fabs(dot(smallestEigenvector(m), column(q, 0))), 1.0, 1e-12);
  // A diagonal matrix needs no rotation at all.
  symmetricEigen({3, 0, 0, 0, 1, 0, 0, 0, 2}, values, vectors);
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[2], 3.0);
}

TEST(Vector3, NearestRotation) {
  // A rotation stays itself; a scaled and slightly skewed one comes back to it.
  const double a = 0.3;
  const Matrix3 r = {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
  Matrix3 nearest = closestRotation(r);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(nearest[std::size_t(i)], r[std::size_t(i)], 1e-12);
  Matrix3 skewed = r;
  for (double& v : skewed) v *= 2.5;
  skewed[1] += 0.01;
  nearest = closestRotation(skewed);
  expectRotation(nearest);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(nearest[std::size_t(i)], r[std::size_t(i)], 0.01);
  // A reflection gives a rotation, a rank-2 matrix the frame completed by the cross product.
  expectRotation(closestRotation({1, 0, 0, 0, 1, 0, 0, 0, -1}));
  nearest = closestRotation({1, 0, 0, 0, 1, 0, 0, 0, 0});
  expectRotation(nearest);
  EXPECT_NEAR(nearest[8], 1.0, 1e-12);
  // Nothing to go by: the identity.
  EXPECT_EQ(closestRotation({0, 0, 0, 0, 0, 0, 0, 0, 0}), (Matrix3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(normalised({0, 0, 0}), (Vector3{0, 0, 1}));
}

}  // namespace
}  // namespace vorn
