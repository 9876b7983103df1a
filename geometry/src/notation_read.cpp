// Readers of the typed text notation. A reader looks no further than its
// stream: the skip to "(" ends, failing the stream, where the stream ends.
#include <cctype>
#include <istream>

#include "libgr/notation.h"

namespace libgr {

namespace {
// Skips to the next "(" and takes it; false, with the stream failed, when
// the stream ends first. The tag in front is not checked.
bool open(std::istream& is) {
  for (;;) {
    const int next = is.peek();
    // Peeking at the end does not by itself report a failed read, so the fail bit is set here for
    // callers that test the stream.
    if (next == std::char_traits<char>::eof()) {
      is.setstate(std::ios_base::failbit);
      return false;
    }
    if (next == '(') break;
    char c;
    if (!(is >> c)) return false;
  }
  is.get();
  return true;
}

// Takes the next character that is not white space, whatever it is. The text must therefore have a
// separator: in "1 25" the digit 2 would be taken and 5 read as the next field.
void separator(std::istream& is) {
  char c;
  is >> c;
}

// Takes a ")" only when it comes next, without skipping blanks. Any other character stays in the
// stream and is not an error here.
void close(std::istream& is) {
  if (is.peek() == ')') is.get();
}

// The fields in order, one separator character between two of them.
template <class First, class... Rest>
void fields(std::istream& is, First& first, Rest&... rest) {
  is >> first;
  ((separator(is), is >> rest), ...);
}

// The common path for records of plain numbers. Fields go straight into the caller's object, so
// when a later number is bad, the earlier ones have already been replaced.
template <class... F>
std::istream& read_value(std::istream& is, F&... f) {
  if (open(is)) {
    fields(is, f...);
    close(is);
  }
  return is;
}

// Consumes the tag word but not the "(" after it, which the part's own reader needs. A mismatch
// does not fail the stream by itself; the callers just stop reading.
bool tag_is(std::istream& is, e_mtype_t expected) {
  e_mtype_t code;
  is >> code;
  return code == expected;
}

// Gives 0 to 15 for a digit in either letter case, and -1 for any other character.
int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two adjacent hexadecimal digits, as the byte-colour writers produce.
void hex_byte(std::istream& is, unsigned char& byte) {
  char high;
  // This extraction may skip blanks before the first digit, while the peek below does not. So "ff
  // 80" is two bytes, but "f f" is an error.
  if (!(is >> high)) return;
  const int next = is.peek();
  const int h = hex_digit(static_cast<unsigned char>(high));
  const int l = next == std::char_traits<char>::eof() ? -1 : hex_digit(next);
  // Both digits are checked before the second is taken or the byte is stored, so a bad pair leaves
  // the byte unchanged.
  if (h < 0 || l < 0) {
    is.setstate(std::ios_base::failbit);
    return;
  }
  is.get();
  // For "a3" this is 10 * 16 + 3 = 163.
  byte = static_cast<unsigned char>(h * 16 + l);
}

// The channels follow each other without separators: "(ff8000)" gives 255, 128 and 0. After a bad
// pair the stream has failed, so the remaining channels are left alone.
template <class... B>
std::istream& read_bytes(std::istream& is, B&... channels) {
  if (open(is)) {
    (hex_byte(is, channels), ...);
    close(is);
  }
  return is;
}

// The rotation and straight records: a float, then a "dir3" value.
std::istream& read_scalar_dir(std::istream& is, float& scalar, direction3_t& dir) {
  // For "rot3(90, dir3(0, 0, 1))" this takes the outer "(", the direction's reader takes the inner
  // pair, and the last close takes the outer ")".
  if (!open(is)) return is;
  is >> scalar;
  // The comma has to go before the tag is read. It would end the tag word at once, and the empty
  // word would count as a mismatch.
  separator(is);
  if (!tag_is(is, mtype_dir3)) return is;
  is >> dir;
  close(is);
  return is;
}

// Each corner carries its own tag. The first corner is stored before the second tag is checked, so
// a mismatch there leaves p0 new and p1 old.
template <class P>
std::istream& read_box(std::istream& is, e_mtype_t tag, P& p0, P& p1) {
  if (!open(is)) return is;
  if (!tag_is(is, tag)) return is;
  is >> p0;
  separator(is);
  if (!tag_is(is, tag)) return is;
  is >> p1;
  close(is);
  return is;
}
}  // namespace

// The notation has no field names, so the field order in these readers must equal that of the
// writers. The outer tag is not checked either: "dir3(1, 2, 3)" can be read into a position.
std::istream& operator>>(std::istream& is, position3_t& v) { return read_value(is, v.x, v.y, v.z); }
std::istream& operator>>(std::istream& is, direction3_t& v) { return read_value(is, v.x, v.y, v.z); }
std::istream& operator>>(std::istream& is, position2_t& v) { return read_value(is, v.x, v.y); }
std::istream& operator>>(std::istream& is, direction2_t& v) { return read_value(is, v.x, v.y); }
std::istream& operator>>(std::istream& is, position2l_t& v) { return read_value(is, v.x, v.y); }
std::istream& operator>>(std::istream& is, direction2l_t& v) { return read_value(is, v.x, v.y); }
std::istream& operator>>(std::istream& is, position2ul_t& v) { return read_value(is, v.x, v.y); }
std::istream& operator>>(std::istream& is, direction2ul_t& v) { return read_value(is, v.x, v.y); }
std::istream& operator>>(std::istream& is, quaternion_t& v) { return read_value(is, v.x, v.y, v.z, v.w); }
std::istream& operator>>(std::istream& is, polarpos3_t& v) { return read_value(is, v.r, v.theta, v.phi); }
std::istream& operator>>(std::istream& is, angles3_t& v) { return read_value(is, v.x, v.y, v.z); }
std::istream& operator>>(std::istream& is, revolution3_t& v) { return read_value(is, v.x, v.y, v.z); }
std::istream& operator>>(std::istream& is, vector3w_t& v) { return read_value(is, v.x, v.y, v.z, v.w); }
std::istream& operator>>(std::istream& is, color3_t& v) { return read_value(is, v.r, v.g, v.b); }
std::istream& operator>>(std::istream& is, color3a_t& v) { return read_value(is, v.r, v.g, v.b, v.a); }
std::istream& operator>>(std::istream& is, texcoord1_t& v) { return read_value(is, v.s); }
std::istream& operator>>(std::istream& is, texcoord2_t& v) { return read_value(is, v.s, v.t); }
std::istream& operator>>(std::istream& is, texcoord2q_t& v) { return read_value(is, v.s, v.t, v.q); }
std::istream& operator>>(std::istream& is, texcoord3_t& v) { return read_value(is, v.s, v.t, v.r); }
std::istream& operator>>(std::istream& is, texcoord3q_t& v) { return read_value(is, v.s, v.t, v.r, v.q); }
std::istream& operator>>(std::istream& is, dim2_t& v) { return read_value(is, v.w, v.h); }
std::istream& operator>>(std::istream& is, dim3_t& v) { return read_value(is, v.w, v.h, v.d); }
std::istream& operator>>(std::istream& is, surface_t& v) { return read_value(is, v.a, v.b, v.c, v.d); }
std::istream& operator>>(std::istream& is, line2d_t& v) { return read_value(is, v.a, v.b, v.c); }
std::istream& operator>>(std::istream& is, projection_t& v) {
  return read_value(is, v.left, v.right, v.bottom, v.top, v.znear, v.zfar);
}

// Line breaks and tabs between rows are white space to the number reader.
std::istream& operator>>(std::istream& is, matrix3w_t& v) {
  float(&m)[16] = v.m;
  // Elements are named in storage order, the order in which the matrix writer puts them out.
  return read_value(is, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13],
                    m[14], m[15]);
}

std::istream& operator>>(std::istream& is, color3aub_t& v) { return read_bytes(is, v.r, v.g, v.b, v.a); }
std::istream& operator>>(std::istream& is, color3ub_t& v) { return read_bytes(is, v.r, v.g, v.b); }
std::istream& operator>>(std::istream& is, color1aub_t& v) { return read_bytes(is, v.l, v.a); }
std::istream& operator>>(std::istream& is, color1ub_t& v) { return read_bytes(is, v.l); }

std::istream& operator>>(std::istream& is, rotation3_t& v) { return read_scalar_dir(is, v.angle, v.axis); }
std::istream& operator>>(std::istream& is, straight3_t& v) { return read_scalar_dir(is, v.length, v.dir); }

// The tags checked are those of the corners, not the box tag, which has been skipped with the text
// before "(".
std::istream& operator>>(std::istream& is, box2_t& v) { return read_box(is, mtype_pos2, v.p0, v.p1); }
std::istream& operator>>(std::istream& is, box3_t& v) { return read_box(is, mtype_pos3, v.p0, v.p1); }

// The parts are stored together, and only when every tag matched.
std::istream& operator>>(std::istream& is, posture3w_t& v) {
  if (!open(is)) return is;
  // Works on a copy, so a wrong tag at the second or third part leaves the caller's posture as it
  // was.
  posture3w_t read = v;
  if (!tag_is(is, mtype_rev3)) return is;
  is >> read.rev0;
  separator(is);
  if (!tag_is(is, mtype_rev3)) return is;
  is >> read.rev1;
  separator(is);
  if (!tag_is(is, mtype_pos3)) return is;
  is >> read.pos;
  // Only the tags guard this store. A bad number shows in the stream state, which the caller has
  // to test.
  v = read;
  close(is);
  return is;
}

std::istream& operator>>(std::istream& is, inertial3_t& v) {
  if (!open(is)) return is;
  inertial3_t read = v;
  // The order is fixed: a revolution, then a straight, which itself holds a direction. Each nested
  // reader takes its own ")", so the text ends in three of them.
  if (!tag_is(is, mtype_rev3)) return is;
  is >> read.rev;
  separator(is);
  if (!tag_is(is, mtype_srt3)) return is;
  is >> read.srt;
  v = read;
  close(is);
  return is;
}

// Tags of the parts are not checked here. Each part's reader skips ahead to its own "(", passing
// over the tag, so only the order of the parts counts.
std::istream& operator>>(std::istream& is, line3d_t& v) {
  if (!open(is)) return is;
  is >> v.dir;
  separator(is);
  is >> v.m0;
  separator(is);
  is >> v.m1;
  close(is);
  return is;
}

}  // namespace libgr
