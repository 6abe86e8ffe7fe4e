// Products of 3 x 3 matrices, Jacobi eigen decomposition of symmetric ones and the polar factor
// of a 3 x 3 matrix built from it (M = U S V^T gives the nearest rotation U V^T).
#include "detect/vector3.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

double& at(Matrix3& m, int r, int c) { return m[std::size_t(3 * r + c)]; }
double at(const Matrix3& m, int r, int c) { return m[std::size_t(3 * r + c)]; }

double norm(const Vector3& a) { return std::sqrt(dot(a, a)); }

}  // namespace

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) at(m, r, c) += at(a, r, k) * at(b, k, c);
  return m;
}

void symmetricEigen(const Matrix3& m, Vector3& values, Matrix3& vectors) {
  Matrix3 a = m;
  Matrix3 v = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = at(a, 0, 1) * at(a, 0, 1) + at(a, 0, 2) * at(a, 0, 2) +
                       at(a, 1, 2) * at(a, 1, 2);
    const double diagonal =
        at(a, 0, 0) * at(a, 0, 0) + at(a, 1, 1) * at(a, 1, 1) + at(a, 2, 2) * at(a, 2, 2);
    if (off <= 1e-30 * diagonal || off == 0.0) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        const double apq = at(a, p, q);
        if (apq == 0.0) continue;
        // The rotation in the (p, q) plane that zeroes a[p][q].
        const double theta = (at(a, q, q) - at(a, p, p)) / (2.0 * apq);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; ++k) {
          const double akp = at(a, k, p), akq = at(a, k, q);
          at(a, k, p) = c * akp - s * akq;
          at(a, k, q) = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = at(a, p, k), aqk = at(a, q, k);
          at(a, p, k) = c * apk - s * aqk;
          at(a, q, k) = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = at(v, k, p), vkq = at(v, k, q);
          at(v, k, p) = c * vkp - s * vkq;
          at(v, k, q) = s * vkp + c * vkq;
        }
      }
    }
  }
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int i, int j) { return at(a, i, i) < at(a, j, j); });
  for (int k = 0; k < 3; ++k) {
    values[std::size_t(k)] = at(a, order[k], order[k]);
    for (int r = 0; r < 3; ++r) at(vectors, r, k) = at(v, r, order[k]);
  }
  // Right-handed: the third column is the cross product of the first two.
  const Vector3 third = cross(column(vectors, 0), column(vectors, 1));
  for (int r = 0; r < 3; ++r) at(vectors, r, 2) = third[std::size_t(r)];
}

Vector3 smallestEigenvector(const Matrix3& m) {
  Vector3 values;
  Matrix3 vectors;
  symmetricEigen(m, values, vectors);
  return column(vectors, 0);
}

Matrix3 closestRotation(const Matrix3& m) {
  // M^T M = V S^2 V^T; the columns of U are M v_k / s_k.
  Matrix3 gram{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) at(gram, r, c) += at(m, k, r) * at(m, k, c);
  Vector3 values;
  Matrix3 v;
  symmetricEigen(gram, values, v);
  // Largest singular values first.
  Vector3 u[3];
  const double largest = std::sqrt(std::max(0.0, values[2]));
  for (int k = 0; k < 3; ++k) {
    const Vector3 vk = column(v, 2 - k);
    Vector3 mv{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mv[std::size_t(r)] += at(m, r, c) * vk[std::size_t(c)];
    u[k] = mv;
  }
  const double n0 = norm(u[0]);
  if (largest == 0.0 || n0 == 0.0) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double& x : u[0]) x /= n0;
  // Gram-Schmidt keeps U orthonormal when singular values are small.
  const double d01 = u[1][0] * u[0][0] + u[1][1] * u[0][1] + u[1][2] * u[0][2];
  for (int r = 0; r < 3; ++r) u[1][std::size_t(r)] -= d01 * u[0][std::size_t(r)];
  const double n1 = norm(u[1]);
  if (n1 <= 1e-12 * largest) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double& x : u[1]) x /= n1;
  // The third singular direction: U's last column makes U V^T a rotation (determinant +1).
  const Vector3 v0 = column(v, 2), v1 = column(v, 1);
  const Vector3 v2 = cross(v0, v1);
  u[2] = cross(u[0], u[1]);
  Matrix3 rotation{};
  const Vector3 vs[3] = {v0, v1, v2};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        at(rotation, r, c) += u[k][std::size_t(r)] * vs[k][std::size_t(c)];
  return rotation;
}

}  // namespace vorn
