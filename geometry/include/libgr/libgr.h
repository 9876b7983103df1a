#pragma once
// Everything of the geometry library.
#include "libgr/constants.h"
#include "libgr/notation.h"
#include "libgr/projection.h"
#include "libgr/tmatrix.h"
#include "libgr/types.h"
#include "libgr/vecmath.h"
