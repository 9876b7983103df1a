// Writers of the typed text notation.
#include <ostream>

#include "libgr/notation.h"
#include "libutils/strutil.h"

namespace libgr {

namespace {
// Indexes the table without a range check, so the code must be that of a real type. The row of
// mtype_none has a null tag, which must not be written to a stream.
const char* tag_of(e_mtype_t code) { return mtype_table[code].tag; }

// Flags are restored on the way out; precision, width and fill stay the
// caller's. Integers are written in decimal whatever the stream's base.
template <class... F>
std::ostream& write_value(std::ostream& os, e_mtype_t code, const F&... fields) {
  // Has to be created before the flags change, since it is what brings the caller's flags back.
  // Nested values do the same, so the outer record's format still holds after an inner one is
  // written.
  libutils::keepflag keep(os);
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  // Clears any other base first. An integer field of 255 on a stream set to hexadecimal still
  // comes out as "255", which the number reader can take back.
  os.setf(std::ios_base::dec, std::ios_base::basefield);
  os << tag_of(code) << '(';
  // Empty for the first field and ", " from then on, so no separator trails. With a precision of
  // 6, a position2_t of 1 and 2 becomes "pos2(1.000000, 2.000000)".
  const char* separator = "";
  ((os << separator << fields, separator = ", "), ...);
  return os << ')';
}

// Writes the channels without separators, in argument order, which is the form read_bytes expects
// between the parentheses.
template <class... B>
std::ostream& write_bytes(std::ostream& os, e_mtype_t code, B... channels) {
  libutils::keepflag keep(os);
  // The flag must be looked at before the next line clears it. The prefix thus appears once, in
  // front of the tag.
  if (os.flags() & std::ios_base::showbase) os << "0x";
  // Keeps a base prefix from coming between the bytes, where the reader accepts only digit pairs.
  os.unsetf(std::ios_base::showbase);
  os << tag_of(code) << '(';
  (os << ... << libutils::_puthex<unsigned char>{channels});
  return os << ')';
}
}  // namespace

// Each writer pairs its type with its tag. The readers of combined records compare the tags of
// nested parts, and the generic holder picks its member by the outer one, so a changed code here
// would make written text unreadable.
std::ostream& operator<<(std::ostream& os, const position3_t& v) { return write_value(os, mtype_pos3, v.x, v.y, v.z); }
std::ostream& operator<<(std::ostream& os, const direction3_t& v) { return write_value(os, mtype_dir3, v.x, v.y, v.z); }
std::ostream& operator<<(std::ostream& os, const position2_t& v) { return write_value(os, mtype_pos2, v.x, v.y); }
std::ostream& operator<<(std::ostream& os, const direction2_t& v) { return write_value(os, mtype_dir2, v.x, v.y); }
std::ostream& operator<<(std::ostream& os, const position2l_t& v) { return write_value(os, mtype_pos2l, v.x, v.y); }
std::ostream& operator<<(std::ostream& os, const direction2l_t& v) { return write_value(os, mtype_dir2l, v.x, v.y); }
std::ostream& operator<<(std::ostream& os, const position2ul_t& v) { return write_value(os, mtype_pos2ul, v.x, v.y); }
std::ostream& operator<<(std::ostream& os, const direction2ul_t& v) {
  return write_value(os, mtype_dir2ul, v.x, v.y);
}
std::ostream& operator<<(std::ostream& os, const quaternion_t& v) {
  return write_value(os, mtype_qua, v.x, v.y, v.z, v.w);
}
// The axis goes through its own writer and brings its tag along: "rot3(90.000000, dir3(0.000000,
// 0.000000, 1.000000))" at a precision of 6. The reader insists on that inner tag.
std::ostream& operator<<(std::ostream& os, const rotation3_t& v) { return write_value(os, mtype_rot3, v.angle, v.axis); }
std::ostream& operator<<(std::ostream& os, const straight3_t& v) { return write_value(os, mtype_srt3, v.length, v.dir); }
std::ostream& operator<<(std::ostream& os, const polarpos3_t& v) {
  return write_value(os, mtype_plr3, v.r, v.theta, v.phi);
}
std::ostream& operator<<(std::ostream& os, const angles3_t& v) { return write_value(os, mtype_ang3, v.x, v.y, v.z); }
std::ostream& operator<<(std::ostream& os, const revolution3_t& v) { return write_value(os, mtype_rev3, v.x, v.y, v.z); }
std::ostream& operator<<(std::ostream& os, const posture3w_t& v) {
  // The reader checks for two rev3 parts and then a pos3 part, so this order must stay.
  return write_value(os, mtype_pst3w, v.rev0, v.rev1, v.pos);
}
// Nests three deep, because the straight part contains a direction with a tag of its own.
std::ostream& operator<<(std::ostream& os, const inertial3_t& v) { return write_value(os, mtype_irt3, v.rev, v.srt); }
std::ostream& operator<<(std::ostream& os, const vector3w_t& v) {
  return write_value(os, mtype_vec3w, v.x, v.y, v.z, v.w);
}
std::ostream& operator<<(std::ostream& os, const color3_t& v) { return write_value(os, mtype_col3, v.r, v.g, v.b); }
std::ostream& operator<<(std::ostream& os, const color3a_t& v) {
  return write_value(os, mtype_col3a, v.r, v.g, v.b, v.a);
}
// With a single field no separator is written, and the reader expects none.
std::ostream& operator<<(std::ostream& os, const texcoord1_t& v) { return write_value(os, mtype_txc1, v.s); }
std::ostream& operator<<(std::ostream& os, const texcoord2_t& v) { return write_value(os, mtype_txc2, v.s, v.t); }
std::ostream& operator<<(std::ostream& os, const texcoord2q_t& v) { return write_value(os, mtype_txc2q, v.s, v.t, v.q); }
std::ostream& operator<<(std::ostream& os, const texcoord3_t& v) { return write_value(os, mtype_txc3, v.s, v.t, v.r); }
std::ostream& operator<<(std::ostream& os, const texcoord3q_t& v) {
  return write_value(os, mtype_txc3q, v.s, v.t, v.r, v.q);
}
// The corners are written with pos2 tags, the ones the box reader compares.
std::ostream& operator<<(std::ostream& os, const box2_t& v) { return write_value(os, mtype_box2, v.p0, v.p1); }
std::ostream& operator<<(std::ostream& os, const box3_t& v) { return write_value(os, mtype_box3, v.p0, v.p1); }
std::ostream& operator<<(std::ostream& os, const dim2_t& v) { return write_value(os, mtype_dim2, v.w, v.h); }
std::ostream& operator<<(std::ostream& os, const dim3_t& v) { return write_value(os, mtype_dim3, v.w, v.h, v.d); }
std::ostream& operator<<(std::ostream& os, const surface_t& v) {
  return write_value(os, mtype_surface, v.a, v.b, v.c, v.d);
}
std::ostream& operator<<(std::ostream& os, const line2d_t& v) { return write_value(os, mtype_line2d, v.a, v.b, v.c); }
// The reader of this record ignores the tags of the parts, so the order alone tells direction, m0
// and m1 apart.
std::ostream& operator<<(std::ostream& os, const line3d_t& v) { return write_value(os, mtype_line3d, v.dir, v.m0, v.m1); }
std::ostream& operator<<(std::ostream& os, const projection_t& v) {
  return write_value(os, mtype_projection, v.left, v.right, v.bottom, v.top, v.znear, v.zfar);
}

// One row per line, continued lines indented by a tab.
std::ostream& operator<<(std::ostream& os, const matrix3w_t& v) {
  // Written by hand and not through write_value, because the separators change at the row ends.
  libutils::keepflag keep(os);
  os.setf(std::ios_base::fixed, std::ios_base::floatfield);
  // The tab after the parenthesis lines the first row up with the others.
  os << tag_of(mtype_mtx3w) << "(\t";
  for (int i = 0; i < 16; ++i) {
    // Breaks come before elements 4, 8 and 12, giving four lines of four. On reading, the comma is
    // taken as the separator and the line break and tab are skipped as white space.
    if (i > 0) os << (i % 4 == 0 ? ",\n\t" : ", ");
    os << v.m[i];
  }
  return os << ')';
}

// Channel order here decides which digits belong to which channel, so it must stay the same as in
// the byte readers.
std::ostream& operator<<(std::ostream& os, const color3aub_t& v) { return write_bytes(os, mtype_col3aub, v.r, v.g, v.b, v.a); }
std::ostream& operator<<(std::ostream& os, const color3ub_t& v) { return write_bytes(os, mtype_col3ub, v.r, v.g, v.b); }
std::ostream& operator<<(std::ostream& os, const color1aub_t& v) { return write_bytes(os, mtype_col1aub, v.l, v.a); }
std::ostream& operator<<(std::ostream& os, const color1ub_t& v) { return write_bytes(os, mtype_col1ub, v.l); }

// A labelled dump over several lines, without a tag of its own. No number flags are set here, so
// whatever a part does not format itself follows the caller's settings. Every line ends in a
// flush.
std::ostream& operator<<(std::ostream& os, const triangle_t& v) {
  os << "s: " << v.surface << std::endl;
  os << v.m << std::endl;
  os << "l: " << v.lines[0] << v.lines[1] << v.lines[2] << std::endl;
  os << "p: " << v.p[0] << v.p[1] << v.p[2] << std::endl;
  for (const auto& row : v.rows) os << row[0] << ", " << row[1] << ", " << row[2] << std::endl;
  return os;
}

}  // namespace libgr
