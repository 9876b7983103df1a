#pragma once
// Rotations, cameras and projection matrices, in the row-vector convention:
// every matrix has the memory image of the matching classic OpenGL matrix.
#include "libgr/types.h"

namespace libgr {

// Degrees to radians, as stored (not the nearest double to pi/180).
inline constexpr double degree_factor = 0.017453292519943122;
inline constexpr double radian_factor = 57.29577951308232;
// Half the diagonal of a 36 mm x 24 mm frame, in millimetres.
inline constexpr double film35mm_half_diagonal = 21.633307652783937;

// p x R turns p by +angle degrees about the axis (right-hand rule), as glRotate.
matrix3w_t getRotateMatrix(const rotation3_t& r);
// The rotation a rotation matrix performs; Irot when the angle is not finite.
rotation3_t getRotation3(const matrix3w_t& m);
// The rotation that turns unit vector a toward unit vector b.
rotation3_t calcRotation3(const direction3_t& a, const direction3_t& b);

// The view window on the near plane.
projection_t getPerspective(const cameraview_t& cv);
// The extent of the view on the far plane.
projection_t getWallPaper(const cameraview_t& cv);
matrix3w_t getPerspectiveMatrix(const projection_t& p);
matrix3w_t getPerspectiveInvert(const projection_t& p);

projection_t getOrtho(const orthoview_t& ov);
matrix3w_t getOrthoMatrix(const projection_t& p);
matrix3w_t getInvertOrthoMatrix(const projection_t& p);

matrix3w_t getEquiangularMatrix(float a, float b, float degrees);
matrix3w_t getSlantMatrix(float a, float b, float c);

}  // namespace libgr
