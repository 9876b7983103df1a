/*
 * Defines compile-time values from the aggregates in types.h: zero points, axis directions, the
 * identity matrix and rotation, named colours and three colour-space matrices. Being inline
 * constexpr, each is a single object shared by the sources that include it, and none depends on
 * run-time initialisation order. The matrices are written for row vectors, so a column of the
 * initialiser, not a row, holds the weights of one output component.
 */
#pragma once
// Named read-only values of the geometry library.
#include "libgr/types.h"

namespace libgr {

inline constexpr position3_t origin{0.0f, 0.0f, 0.0f};
inline constexpr position3_t datum{0.0f, 0.0f, 0.0f};
inline constexpr position3_t Ipos{0.0f, 0.0f, 0.0f};
inline constexpr direction3_t Iscale{1.0f, 1.0f, 1.0f};
// Not a unit vector: its length is the square root of 3, about 1.732, so code that needs unit
// length must normalise it first.
inline constexpr direction3_t Idir{1.0f, 1.0f, 1.0f};
inline constexpr direction3_t IdirX{1.0f, 0.0f, 0.0f};
inline constexpr direction3_t IdirY{0.0f, 1.0f, 0.0f};
inline constexpr direction3_t IdirZ{0.0f, 0.0f, 1.0f};
inline constexpr direction3_t IdirMX{-1.0f, 0.0f, 0.0f};
inline constexpr direction3_t IdirMY{0.0f, -1.0f, 0.0f};
inline constexpr direction3_t IdirMZ{0.0f, 0.0f, -1.0f};
inline constexpr position2_t datum2{0.0f, 0.0f};
inline constexpr position2_t Ipos2{0.0f, 0.0f};
inline constexpr position2l_t datum2l{0, 0};
inline constexpr position2l_t Ipos2l{0, 0};
inline constexpr position2ul_t datum2ul{0u, 0u};
inline constexpr position2ul_t Ipos2ul{0u, 0u};
inline constexpr position2s_t datum2s{0, 0};
inline constexpr position2s_t Ipos2s{0, 0};

inline constexpr matrix3w_t I{{1.0f, 0.0f, 0.0f, 0.0f,  //
                               0.0f, 1.0f, 0.0f, 0.0f,  //
                               0.0f, 0.0f, 1.0f, 0.0f,  //
                               0.0f, 0.0f, 0.0f, 1.0f}};
inline constexpr matrix3w_t Imtx = I;
// A zero angle turns nothing whatever the axis; the axis is still of length 1, so normalising it
// does not divide by zero.
inline constexpr rotation3_t Irot{0.0f, {0.0f, 0.0f, 1.0f}};

inline constexpr color3a_t white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr color3a_t black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr color3a_t gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr color3a_t gray75{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr color3a_t gray18{0.18f, 0.18f, 0.18f, 1.0f};
inline constexpr color3a_t magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr color3a_t yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr color3a_t cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr color3a_t brown{0.375f, 0.25f, 0.0f, 1.0f};
// These three carry no alpha, unlike the colours above, and vecmath.h has no operator that mixes
// color3_t with color3a_t.
inline constexpr color3_t red{1.0f, 0.0f, 0.0f};
inline constexpr color3_t green{0.0f, 1.0f, 0.0f};
inline constexpr color3_t blue{0.0f, 0.0f, 1.0f};

// Colour-space conversions for row vectors: (c0, c1, c2, 1) x M.
// R'G'B' to Y'PbPr, ITU-R BT.709.
inline constexpr matrix3w_t matrix_rgb2ypbpr{{0.2126f, -0.1146f, 0.5f, 0.0f,      //
                                              0.7152f, -0.3854f, -0.4542f, 0.0f,  //
                                              0.0722f, 0.5f, -0.0458f, 0.0f,      //
                                              0.0f, 0.0f, 0.0f, 1.0f}};
// R'G'B' to Y'CbCr, ITU-R BT.601, chroma centred on 0.
inline constexpr matrix3w_t matrix_rgb2ycbcr{{0.299f, -0.16874f, 0.5f, 0.0f,      //
                                              0.587f, -0.33126f, -0.41869f, 0.0f,  //
                                              0.114f, 0.5f, -0.08131f, 0.0f,       //
                                              0.0f, 0.0f, 0.0f, 1.0f}};
// Undoes matrix_rgb2ycbcr up to the rounding of the coefficients. Blue (0, 0, 1) becomes (0.114,
// 0.5, -0.08131), and the third column here gives 0.114 + 0.5 x 1.772 = 1.0 again.
inline constexpr matrix3w_t matrix_ycbcr2rgb{{1.0f, 1.0f, 1.0f, 0.0f,           //
                                              0.0f, -0.34414f, 1.772f, 0.0f,    //
                                              1.402f, -0.71414f, 0.0f, 0.0f,    //
                                              0.0f, 0.0f, 0.0f, 1.0f}};

}  // namespace libgr
