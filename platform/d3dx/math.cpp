/*
 * Computes matrices, quaternions and vectors for row vectors: translation sits in the fourth row,
 * and the left factor of a product acts first. The affine builders start from D3DXMatrixIdentity
 * and overwrite only what differs. Functions with an out pointer also return it, so calls can be
 * nested. Pointers are not checked for null.
 */
#include <cmath>

#include "platform/d3dx8.h"

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX();
  // Relies on D3DXMATRIX() being all zeros.
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

// Order matters: scaling by 2 times translation by 3 takes x = 1 to 5, the reverse order takes it
// to 8.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX result;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      result.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column] +
                              a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
    }
  }
  *out = result;  // out may be a or b
  return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_11 = x;
  out->_22 = y;
  out->_33 = z;
  return out;
}

// Expects a unit quaternion and does not normalise it. A quarter turn about z, (0, 0, 0.7071,
// 0.7071), gives _12 = 1 and _21 = -1, so +x turns to +y.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  D3DXMatrixIdentity(out);
  out->_11 = 1 - 2 * (y * y + z * z);
  out->_12 = 2 * (x * y + z * w);
  out->_13 = 2 * (x * z - y * w);
  out->_21 = 2 * (x * y - z * w);
  out->_22 = 1 - 2 * (x * x + z * z);
  out->_23 = 2 * (y * z + x * w);
  out->_31 = 2 * (x * z + y * w);
  out->_32 = 2 * (y * z - x * w);
  out->_33 = 1 - 2 * (x * x + y * y);
  return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  // Points from the target back to the eye, so the view looks along -z. If the two coincide, or up
  // is parallel to this axis, the zero vector from D3DXVec3Normalize flattens the matrix.
  D3DXVECTOR3 zAxis(eye->x - at->x, eye->y - at->y, eye->z - at->z);
  D3DXVec3Normalize(&zAxis, &zAxis);
  D3DXVECTOR3 xAxis;
  D3DXVec3Cross(&xAxis, up, &zAxis);
  D3DXVec3Normalize(&xAxis, &xAxis);
  D3DXVECTOR3 yAxis;
  // Already of unit length, being the cross product of two perpendicular unit vectors.
  D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
  D3DXMatrixIdentity(out);
  // The axes go into columns: this transpose is the inverse of the camera's rotation.
  out->_11 = xAxis.x;
  out->_21 = xAxis.y;
  out->_31 = xAxis.z;
  out->_12 = yAxis.x;
  out->_22 = yAxis.y;
  out->_32 = yAxis.z;
  out->_13 = zAxis.x;
  out->_23 = zAxis.y;
  out->_33 = zAxis.z;
  // Moves the eye to the origin, measured along the rotated axes.
  out->_41 = -D3DXVec3Dot(&xAxis, eye);
  out->_42 = -D3DXVec3Dot(&yAxis, eye);
  out->_43 = -D3DXVec3Dot(&zAxis, eye);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar) {
  const float yScale = 1.0f / std::tan(fovY / 2);
  *out = D3DXMATRIX();
  out->_11 = yScale / aspect;
  out->_22 = yScale;
  // Maps z = -zNear to depth 0 and z = -zFar to 1 after the division by w = -z. With 1 and 101,
  // _33 and _43 are both -1.01: z = -101 gives 101 / 101 = 1. The two distances must differ.
  out->_33 = zFar / (zNear - zFar);
  out->_34 = -1.0f;
  out->_43 = zNear * zFar / (zNear - zFar);
  return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                           float angle) {
  // A zero axis leaves x, y and z at 0, which D3DXMatrixRotationQuaternion turns into the
  // identity.
  D3DXVECTOR3 unit;
  D3DXVec3Normalize(&unit, axis);
  const float s = std::sin(angle / 2);
  *out = {unit.x * s, unit.y * s, unit.z * s, std::cos(angle / 2)};
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, float t) {
  float cosine = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
  // q and -q are the same rotation: go the shorter way round.
  float sign = 1.0f;
  if (cosine < 0) {
    cosine = -cosine;
    sign = -1.0f;
  }
  float from = 1.0f - t;
  float to = t;
  // Nearly equal rotations keep the linear weights, since the sine below would approach 0. This
  // also keeps a cosine rounded above 1 away from acos.
  if (1.0f - cosine > 1e-6f) {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    from = std::sin((1.0f - t) * angle) / sine;
    to = std::sin(t * angle) / sine;
  }
  to *= sign;
  *out = {from * a->x + to * b->x, from * a->y + to * b->y, from * a->z + to * b->z,
          from * a->w + to * b->w};
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  // Avoids dividing by zero; callers get a zero vector, not NaN.
  if (length == 0) {
    *out = D3DXVECTOR3(0, 0, 0);
  } else {
    *out = D3DXVECTOR3(v->x / length, v->y / length, v->z / length);
  }
  return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out =
      D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

// w = 1 lets the translation row apply. The result is not divided by its w.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  const D3DXVECTOR4 point{v->x, v->y, v->z, 1.0f};
  return D3DXVec4Transform(out, &point, m);
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  // Copied first, so out may be v.
  const D3DXVECTOR4 in = *v;
  *out = {in.x * m->_11 + in.y * m->_21 + in.z * m->_31 + in.w * m->_41,
          in.x * m->_12 + in.y * m->_22 + in.z * m->_32 + in.w * m->_42,
          in.x * m->_13 + in.y * m->_23 + in.z * m->_33 + in.w * m->_43,
          in.x * m->_14 + in.y * m->_24 + in.z * m->_34 + in.w * m->_44};
  return out;
}
