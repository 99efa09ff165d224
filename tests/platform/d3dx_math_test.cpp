/*
 * Checks the D3DX matrix, vector and quaternion functions and the matrix stack against values
 * worked out by hand. Vectors are rows multiplied from the left, so a translation sits in the last
 * row and the leftmost factor of a product acts first. Transform sends points through a finished
 * matrix, which checks what the matrix does as well as its elements. Several tests pick inputs
 * where the plain formula would divide by zero or overwrite its own operands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx8.h"

namespace {

constexpr float kTolerance = 1e-5f;

// Carries on after a mismatch, so one run lists each wrong element. The label counts from one, as
// the _11 member names do: row 3, column 2 is reported as "element 43".
void ExpectMatrix(const float (&expected)[4][4], const D3DXMATRIX& actual) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(expected[row][column], actual.m[row][column], kTolerance)
          << "element " << row + 1 << column + 1;
    }
  }
}

// Takes the point with w = 1 and returns the result undivided; after a projection the caller must
// divide by w itself.
D3DXVECTOR4 Transform(float x, float y, float z, const D3DXMATRIX& m) {
  D3DXVECTOR3 point(x, y, z);
  D3DXVECTOR4 out;
  D3DXVec3Transform(&out, &point, &m);
  return out;
}

TEST(D3DXMath, MultiplyIsRowTimesColumnAndMayWriteOverAnOperand) {
  D3DXMATRIX a, b;
  for (int i = 0; i < 16; ++i) {
    a.m[i / 4][i % 4] = static_cast<float>(i + 1);
    b.m[i / 4][i % 4] = static_cast<float>(16 - i);
  }
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &a, &b);
  // Row 1 of a is (1, 2, 3, 4); column 1 of b is (16, 12, 8, 4).
  EXPECT_FLOAT_EQ(16 + 24 + 24 + 16, product._11);
  // Here the output is also the first operand. Elements written too early would spoil later sums,
  // so the product made beforehand serves as the reference.
  D3DXMatrixMultiply(&a, &a, &b);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(product.m[i / 4][i % 4], a.m[i / 4][i % 4]);
}

TEST(D3DXMath, TranslationMovesRowVectors) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, -5, 2.5f, 7);
  const D3DXVECTOR4 p = Transform(1, 1, 1, m);
  EXPECT_FLOAT_EQ(-4, p.x);
  EXPECT_FLOAT_EQ(3.5f, p.y);
  EXPECT_FLOAT_EQ(8, p.z);
  EXPECT_FLOAT_EQ(1, p.w);
}

TEST(D3DXMath, LookAtRightHanded) {
  // As documented: zaxis = normal(eye − at), xaxis = normal(up × zaxis), yaxis = zaxis × xaxis;
  // the last row moves the eye to the origin.
  const D3DXVECTOR3 eye(0, -10, 0), at(0, 0, 0), up(0, 0, 1);
  D3DXMATRIX view;
  D3DXMatrixLookAtRH(&view, &eye, &at, &up);
  // The axes stand in the columns: xaxis is (1, 0, 0), yaxis (0, 0, 1), zaxis (0, -1, 0). The -10
  // is minus the dot product of zaxis and eye.
  const float expected[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, -10, 1}};
  ExpectMatrix(expected, view);
  const D3DXVECTOR4 target = Transform(0, 0, 0, view);
  EXPECT_NEAR(-10, target.z, kTolerance) << "in front of a right-handed camera z is negative";
  const D3DXVECTOR4 seen = Transform(0, -10, 0, view);
  EXPECT_NEAR(0, seen.x * seen.x + seen.y * seen.y + seen.z * seen.z, kTolerance);
}

TEST(D3DXMath, PerspectiveFovRightHanded) {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovRH(&projection, 0.7853982f, 16.0f / 9.0f, 1.0f, 1000.0f);
  const float yScale = 1.0f / std::tan(0.7853982f / 2);
  // The last two rows share 1000 / (1 - 1000), about -1.001, because the near distance that
  // multiplies the lower one is 1.
  const float expected[4][4] = {{yScale * 9 / 16, 0, 0, 0},
                                {0, yScale, 0, 0},
                                {0, 0, 1000.0f / (1 - 1000.0f), -1},
                                {0, 0, 1000.0f / (1 - 1000.0f), 0}};
  ExpectMatrix(expected, projection);
  // The near plane maps to depth 0, the far plane to 1.
  const D3DXVECTOR4 nearPoint = Transform(0, 0, -1, projection);
  const D3DXVECTOR4 farPoint = Transform(0, 0, -1000, projection);
  EXPECT_NEAR(0, nearPoint.z / nearPoint.w, kTolerance);
  EXPECT_NEAR(1, farPoint.z / farPoint.w, kTolerance);
}

TEST(D3DXMath, QuaternionRotationAxisAndMatrix) {
  const D3DXVECTOR3 axis(0, 0, 2);  // not of unit length: normalised
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &axis, 1.5707964f);
  EXPECT_NEAR(0, q.x, kTolerance);
  // Half the angle counts: sin 45° = cos 45° = √0.5. An axis left at length 2 would double q.z.
  EXPECT_NEAR(std::sqrt(0.5f), q.z, kTolerance);
  EXPECT_NEAR(std::sqrt(0.5f), q.w, kTolerance);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, &q);
  // A quarter turn about z takes x to y.
  const D3DXVECTOR4 p = Transform(1, 0, 0, m);
  EXPECT_NEAR(0, p.x, kTolerance);
  EXPECT_NEAR(1, p.y, kTolerance);
  EXPECT_NEAR(0, p.z, kTolerance);
}

TEST(D3DXMath, SlerpIncludingEqualAndOppositeQuaternions) {
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXQUATERNION none, third;
  D3DXQuaternionRotationAxis(&none, &z, 0);
  D3DXQuaternionRotationAxis(&third, &z, 2.0943952f);
  D3DXQUATERNION q;
  D3DXQuaternionSlerp(&q, &none, &third, 0.5f);
  D3DXQUATERNION sixth;
  D3DXQuaternionRotationAxis(&sixth, &z, 1.0471976f);
  EXPECT_NEAR(sixth.z, q.z, kTolerance) << "half way is half the angle";
  EXPECT_NEAR(sixth.w, q.w, kTolerance);

  // The angle between equal quaternions is 0, and the usual weights divide by its sine; a NaN
  // would fail these comparisons.
  D3DXQuaternionSlerp(&q, &sixth, &sixth, 0.3f);
  EXPECT_NEAR(sixth.z, q.z, kTolerance) << "between equal quaternions";
  EXPECT_NEAR(sixth.w, q.w, kTolerance);

  // −q is the same rotation: the shorter way between them stays at that rotation.
  const D3DXQUATERNION opposite{-sixth.x, -sixth.y, -sixth.z, -sixth.w};
  D3DXQuaternionSlerp(&q, &sixth, &opposite, 0.5f);
  EXPECT_NEAR(sixth.z, q.z, kTolerance);
  EXPECT_NEAR(sixth.w, q.w, kTolerance);
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

TEST(D3DXMath, NormalizeIncludingTheZeroVector) {
  D3DXVECTOR3 v(3, 0, -4);
  D3DXVec3Normalize(&v, &v);
  EXPECT_FLOAT_EQ(0.6f, v.x);
  EXPECT_FLOAT_EQ(-0.8f, v.z);
  const D3DXVECTOR3 zero(0, 0, 0);
  // v still holds (0.6, 0, -0.8), so the zeros below must have been written by this call.
  D3DXVec3Normalize(&v, &zero);
  EXPECT_EQ(0, v.x);
  EXPECT_EQ(0, v.y);
  EXPECT_EQ(0, v.z);
}

TEST(D3DXMath, Vec4TransformUsesW) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 5, 0, 0);
  // With w = 0 the translation row adds nothing; taken as a point, x would become 6.
  const D3DXVECTOR4 direction{1, 2, 3, 0};
  D3DXVECTOR4 out;
  D3DXVec4Transform(&out, &direction, &m);
  EXPECT_FLOAT_EQ(1, out.x) << "a direction is not moved";
  EXPECT_FLOAT_EQ(0, out.w);
}

TEST(D3DXMatrixStack, LocalOperationsMultiplyOnTheLeft) {
  Ref<ID3DXMatrixStack> stack;
  ASSERT_EQ(D3D_OK, D3DXCreateMatrixStack(0, stack.Receive()));
  stack->LoadIdentity();
  // Push duplicates the top, so the operations below leave the identity beneath untouched for Pop.
  stack->Push();
  // As a mesh is placed: translate, rotate, scale — giving scale × rotation × translation.
  stack->TranslateLocal(5, 0, 0);
  D3DXMATRIX none;
  D3DXMatrixIdentity(&none);
  stack->MultMatrixLocal(&none);
  stack->ScaleLocal(2, 2, 2);
  // Scaling acts first: 1 × 2 + 5 = 7. Multiplying on the right would give (1 + 5) × 2 = 12.
  const D3DXVECTOR4 p = Transform(1, 0, 0, *stack->GetTop());
  EXPECT_FLOAT_EQ(7, p.x);
  stack->Pop();
  const D3DXVECTOR4 q = Transform(1, 0, 0, *stack->GetTop());
  EXPECT_FLOAT_EQ(1, q.x) << "Pop brings back the identity";
  EXPECT_NE(D3D_OK, stack->Pop()) << "the last matrix stays";
  EXPECT_NE(nullptr, stack->GetTop());
}

}  // namespace
