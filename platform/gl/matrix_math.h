#pragma once

#include "platform/d3d8_types.h"

// The few matrix operations the device needs for itself, in Direct3D's row-vector layout.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
// The inverse transpose, for transforming normals; the identity for a singular matrix.
D3DMATRIX InverseTranspose(const D3DMATRIX& m);
D3DMATRIX Identity();
// p × m with w = 1 (points) or w = 0 (directions).
D3DVECTOR TransformPoint(const D3DVECTOR& p, const D3DMATRIX& m);
D3DVECTOR TransformDirection(const D3DVECTOR& d, const D3DMATRIX& m);
