// The "error: " line of a pending OpenGL error, shared with the looks.
#pragma once
#include "hokuva/glreport.h"
