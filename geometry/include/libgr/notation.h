#pragma once
// The typed text notation: a tag, "(", the fields separated by ", ", ")".
// Writers restore the stream's flags; readers stop at the end of their
// stream and fail it on a missing "(" or an unparsable field.
#include <cstdint>
#include <istream>
#include <ostream>

#include "libgr/types.h"

namespace libgr {

enum e_mtype_t : std::int32_t {
  mtype_float = 0,
  mtype_pos3,
  mtype_dir3,
  mtype_pos2,
  mtype_dir2,
  mtype_pos2l,
  mtype_dir2l,
  mtype_pos2ul,
  mtype_dir2ul,
  mtype_qua,
  mtype_rot3,
  mtype_pst3w,
  mtype_plr3,
  mtype_ang3,
  mtype_rev3,
  mtype_srt3,
  mtype_irt3,
  mtype_vec3w,
  mtype_col3,
  mtype_col3a,
  mtype_txc1,
  mtype_txc2,
  mtype_txc2q,
  mtype_txc3,
  mtype_txc3q,
  mtype_mtx3w,
  mtype_box2,
  mtype_box3,
  mtype_dim2,
  mtype_dim3,
  mtype_col3aub,
  mtype_col3ub,
  mtype_col1aub,
  mtype_col1ub,
  mtype_surface,
  mtype_line2d,
  mtype_line3d,
  mtype_projection,
  mtype_none = 38,
};

struct mtype_row_t {
  e_mtype_t code;
  const char* tag;  // null for mtype_none
};
// Row i holds code i.
extern const mtype_row_t mtype_table[mtype_none + 1];

// Tags are compared over at most this many characters.
inline constexpr int mtype_tag_limit = 16;

// The code whose tag equals tag, else mtype_none.
e_mtype_t get_mtype(const char* tag);

// A value of any tabled type, read by the tag in front of it.
struct mtype_reader {
  e_mtype_t m_type = mtype_none;
  union {
    float f;
    position3_t pos3;
    direction3_t dir3;
    position2_t pos2;
    direction2_t dir2;
    position2l_t pos2l;
    direction2l_t dir2l;
    position2ul_t pos2ul;
    direction2ul_t dir2ul;
    quaternion_t qua;
    rotation3_t rot3;
    posture3w_t pst3w;
    polarpos3_t plr3;
    angles3_t ang3;
    revolution3_t rev3;
    straight3_t srt3;
    inertial3_t irt3;
    vector3w_t vec3w;
    color3_t col3;
    color3a_t col3a;
    texcoord1_t txc1;
    texcoord2_t txc2;
    texcoord2q_t txc2q;
    texcoord3_t txc3;
    texcoord3q_t txc3q;
    matrix3w_t mtx3w;
    box2_t box2;
    box3_t box3;
    dim2_t dim2;
    dim3_t dim3;
    color3aub_t col3aub;
    color3ub_t col3ub;
    color1aub_t col1aub;
    color1ub_t col1ub;
    surface_t surface;
    line2d_t line2d;
    line3d_t line3d;
    projection_t projection;
  } m_value{};
};

#define LIBGR_NOTATION_IO(T)                  \
  std::ostream& operator<<(std::ostream&, const T&); \
  std::istream& operator>>(std::istream&, T&);

LIBGR_NOTATION_IO(position3_t)
LIBGR_NOTATION_IO(direction3_t)
LIBGR_NOTATION_IO(position2_t)
LIBGR_NOTATION_IO(direction2_t)
LIBGR_NOTATION_IO(position2l_t)
LIBGR_NOTATION_IO(direction2l_t)
LIBGR_NOTATION_IO(position2ul_t)
LIBGR_NOTATION_IO(direction2ul_t)
LIBGR_NOTATION_IO(quaternion_t)
LIBGR_NOTATION_IO(rotation3_t)
LIBGR_NOTATION_IO(posture3w_t)
LIBGR_NOTATION_IO(polarpos3_t)
LIBGR_NOTATION_IO(angles3_t)
LIBGR_NOTATION_IO(revolution3_t)
LIBGR_NOTATION_IO(straight3_t)
LIBGR_NOTATION_IO(inertial3_t)
LIBGR_NOTATION_IO(vector3w_t)
LIBGR_NOTATION_IO(color3_t)
LIBGR_NOTATION_IO(color3a_t)
LIBGR_NOTATION_IO(texcoord1_t)
LIBGR_NOTATION_IO(texcoord2_t)
LIBGR_NOTATION_IO(texcoord2q_t)
LIBGR_NOTATION_IO(texcoord3_t)
LIBGR_NOTATION_IO(texcoord3q_t)
LIBGR_NOTATION_IO(matrix3w_t)
LIBGR_NOTATION_IO(box2_t)
LIBGR_NOTATION_IO(box3_t)
LIBGR_NOTATION_IO(dim2_t)
LIBGR_NOTATION_IO(dim3_t)
LIBGR_NOTATION_IO(color3aub_t)
LIBGR_NOTATION_IO(color3ub_t)
LIBGR_NOTATION_IO(color1aub_t)
LIBGR_NOTATION_IO(color1ub_t)
LIBGR_NOTATION_IO(surface_t)
LIBGR_NOTATION_IO(line2d_t)
LIBGR_NOTATION_IO(line3d_t)
LIBGR_NOTATION_IO(projection_t)
LIBGR_NOTATION_IO(e_mtype_t)
LIBGR_NOTATION_IO(mtype_reader)

#undef LIBGR_NOTATION_IO

// A debugging dump over ten lines; there is no reader.
std::ostream& operator<<(std::ostream&, const triangle_t&);

}  // namespace libgr
