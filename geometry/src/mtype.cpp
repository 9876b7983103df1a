// The type table and the holder that reads a value by the tag in the text.
#include <cstring>
#include <istream>
#include <ostream>

#include "libgr/notation.h"
#include "libutils/strutil.h"

namespace libgr {

// The writers index this table directly by type code, so the row order has to follow the numeric
// values of the enum, with mtype_none last. A new type needs its row at the matching position; a
// misplaced row would make the value writers print a wrong tag.
const mtype_row_t mtype_table[mtype_none + 1] = {
    {mtype_float, "float"},     {mtype_pos3, "pos3"},       {mtype_dir3, "dir3"},
    {mtype_pos2, "pos2"},       {mtype_dir2, "dir2"},       {mtype_pos2l, "pos2l"},
    {mtype_dir2l, "dir2l"},     {mtype_pos2ul, "pos2ul"},   {mtype_dir2ul, "dir2ul"},
    {mtype_qua, "qua"},         {mtype_rot3, "rot3"},       {mtype_pst3w, "pst3w"},
    {mtype_plr3, "plr3"},       {mtype_ang3, "ang3"},       {mtype_rev3, "rev3"},
    {mtype_srt3, "srt3"},       {mtype_irt3, "irt3"},       {mtype_vec3w, "vec3w"},
    {mtype_col3, "col3"},       {mtype_col3a, "col3a"},     {mtype_txc1, "txc1"},
    {mtype_txc2, "txc2"},       {mtype_txc2q, "txc2q"},     {mtype_txc3, "txc3"},
    {mtype_txc3q, "txc3q"},     {mtype_mtx3w, "mtx3w"},     {mtype_box2, "box2"},
    {mtype_box3, "box3"},       {mtype_dim2, "dim2"},       {mtype_dim3, "dim3"},
    {mtype_col3aub, "col3aub"}, {mtype_col3ub, "col3ub"},   {mtype_col1aub, "col1aub"},
    {mtype_col1ub, "col1ub"},   {mtype_surface, "surface"}, {mtype_line2d, "line2d"},
    {mtype_line3d, "line3d"},   {mtype_projection, "projection"}, {mtype_none, nullptr},
};

// A linear search that compares at most mtype_tag_limit characters, the same limit the stream
// reader puts on a word. The first matching row wins, so two tags must differ within that length.
e_mtype_t get_mtype(const char* tag) {
  // An empty word is normal input: the stream reader passes one when it stands on a delimiter.
  if (tag == nullptr || *tag == '\0') return mtype_none;
  // The last row holds a null tag, which must not reach strncmp.
  for (const mtype_row_t& row : mtype_table)
    if (row.tag != nullptr && std::strncmp(tag, row.tag, mtype_tag_limit) == 0) return row.code;
  return mtype_none;
}

std::ostream& operator<<(std::ostream& os, const e_mtype_t& code) {
  // As an unsigned number a negative code becomes very large, so the one comparison below rejects
  // values on both sides of the table.
  const auto index = static_cast<std::uint32_t>(code);
  if (index > static_cast<std::uint32_t>(mtype_none)) return os << "range over" << std::endl;
  // Catches a row that sits at the wrong position, so the wrong tag is not printed here.
  if (mtype_table[index].code != code) return os << "table error\n";
  if (mtype_table[index].tag == nullptr) return os << "no type\n";
  return os << mtype_table[index].tag;
}

// The word ends before any of "()\t\r\n,", a NUL, the end of the stream,
// or after the limit; spaces are skipped by the character extraction.
std::istream& operator>>(std::istream& is, e_mtype_t& code) {
  // The flag stays set on the stream after the call. Without it, the blank in ", dir3(" would
  // become part of the word and the lookup would find no type.
  is.setf(std::ios_base::skipws);
  // Zero-filled and one longer than the limit, so the word is terminated even when every allowed
  // position is used.
  char word[mtype_tag_limit + 1] = {};
  int length = 0;
  while (length < mtype_tag_limit) {
    // Looks before taking, so the delimiter stays in the stream. After "pos3" the "(" is still
    // there for the value reader.
    const int next = is.peek();
    if (next == std::char_traits<char>::eof() || next == '\0' || std::strchr("()\t\r\n,", next) != nullptr) break;
    char c;
    // Blanks up to the end of the stream make the extraction fail; the word gathered so far is
    // still looked up.
    if (!(is >> c)) break;
    word[length++] = c;
  }
  // An unknown word gives mtype_none and does not fail the stream, so callers have to test the
  // code.
  code = get_mtype(word);
  return is;
}

namespace {
// Reads into a fresh value and then assigns it whole, so nothing the member held before can mix
// with the new fields. The assignment also happens when the read fails; the caller learns of that
// from the stream state.
template <class T>
void read_into(std::istream& is, T& member) {
  T value{};
  is >> value;
  member = value;
}
}  // namespace

// Writes the member that m_type selects, so the two must agree. The notation's own types print
// their tag themselves.
std::ostream& operator<<(std::ostream& os, const mtype_reader& r) {
  const auto& v = r.m_value;
  switch (r.m_type) {
    // A plain float has no writer that adds a tag, so tag and parentheses are written here. With a
    // precision of 6, the value 1.5 comes out as "float(1.500000)".
    case mtype_float: {
      libutils::keepflag keep(os);
      os.setf(std::ios_base::fixed, std::ios_base::floatfield);
      return os << mtype_table[mtype_float].tag << '(' << v.f << ')';
    }
    case mtype_pos3: return os << v.pos3;
    case mtype_dir3: return os << v.dir3;
    case mtype_pos2: return os << v.pos2;
    case mtype_dir2: return os << v.dir2;
    case mtype_pos2l: return os << v.pos2l;
    case mtype_dir2l: return os << v.dir2l;
    case mtype_pos2ul: return os << v.pos2ul;
    case mtype_dir2ul: return os << v.dir2ul;
    case mtype_qua: return os << v.qua;
    case mtype_rot3: return os << v.rot3;
    case mtype_pst3w: return os << v.pst3w;
    case mtype_plr3: return os << v.plr3;
    case mtype_ang3: return os << v.ang3;
    case mtype_rev3: return os << v.rev3;
    case mtype_srt3: return os << v.srt3;
    case mtype_irt3: return os << v.irt3;
    case mtype_vec3w: return os << v.vec3w;
    case mtype_col3: return os << v.col3;
    case mtype_col3a: return os << v.col3a;
    case mtype_txc1: return os << v.txc1;
    case mtype_txc2: return os << v.txc2;
    case mtype_txc2q: return os << v.txc2q;
    case mtype_txc3: return os << v.txc3;
    case mtype_txc3q: return os << v.txc3q;
    case mtype_mtx3w: return os << v.mtx3w;
    case mtype_box2: return os << v.box2;
    case mtype_box3: return os << v.box3;
    case mtype_dim2: return os << v.dim2;
    case mtype_dim3: return os << v.dim3;
    case mtype_col3aub: return os << v.col3aub;
    case mtype_col3ub: return os << v.col3ub;
    case mtype_col1aub: return os << v.col1aub;
    case mtype_col1ub: return os << v.col1ub;
    case mtype_surface: return os << v.surface;
    case mtype_line2d: return os << v.line2d;
    case mtype_line3d: return os << v.line3d;
    case mtype_projection: return os << v.projection;
    // Writes nothing and leaves the stream state as it is.
    case mtype_none: break;
  }
  return os;
}

// Reads the tag first and uses it to choose the member. For "pos3(1, 2, 3)" the tag reader takes
// "pos3", and the position reader then goes on from "(".
std::istream& operator>>(std::istream& is, mtype_reader& r) {
  is >> r.m_type;
  auto& v = r.m_value;
  switch (r.m_type) {
    // The built-in float reader knows no parentheses, so one character is taken before the number
    // and one after it, without checking which. For "float(2.5)" these are "(" and ")".
    case mtype_float: {
      char c;
      is >> c;
      read_into(is, v.f);
      is >> c;
      return is;
    }
    case mtype_pos3: read_into(is, v.pos3); break;
    case mtype_dir3: read_into(is, v.dir3); break;
    case mtype_pos2: read_into(is, v.pos2); break;
    case mtype_dir2: read_into(is, v.dir2); break;
    case mtype_pos2l: read_into(is, v.pos2l); break;
    case mtype_dir2l: read_into(is, v.dir2l); break;
    case mtype_pos2ul: read_into(is, v.pos2ul); break;
    case mtype_dir2ul: read_into(is, v.dir2ul); break;
    case mtype_qua: read_into(is, v.qua); break;
    case mtype_rot3: read_into(is, v.rot3); break;
    case mtype_pst3w: read_into(is, v.pst3w); break;
    case mtype_plr3: read_into(is, v.plr3); break;
    case mtype_ang3: read_into(is, v.ang3); break;
    case mtype_rev3: read_into(is, v.rev3); break;
    case mtype_srt3: read_into(is, v.srt3); break;
    case mtype_irt3: read_into(is, v.irt3); break;
    case mtype_vec3w: read_into(is, v.vec3w); break;
    case mtype_col3: read_into(is, v.col3); break;
    case mtype_col3a: read_into(is, v.col3a); break;
    case mtype_txc1: read_into(is, v.txc1); break;
    case mtype_txc2: read_into(is, v.txc2); break;
    case mtype_txc2q: read_into(is, v.txc2q); break;
    case mtype_txc3: read_into(is, v.txc3); break;
    case mtype_txc3q: read_into(is, v.txc3q); break;
    case mtype_mtx3w: read_into(is, v.mtx3w); break;
    case mtype_box2: read_into(is, v.box2); break;
    case mtype_box3: read_into(is, v.box3); break;
    case mtype_dim2: read_into(is, v.dim2); break;
    case mtype_dim3: read_into(is, v.dim3); break;
    case mtype_col3aub: read_into(is, v.col3aub); break;
    case mtype_col3ub: read_into(is, v.col3ub); break;
    case mtype_col1aub: read_into(is, v.col1aub); break;
    case mtype_col1ub: read_into(is, v.col1ub); break;
    case mtype_surface: read_into(is, v.surface); break;
    case mtype_line2d: read_into(is, v.line2d); break;
    case mtype_line3d: read_into(is, v.line3d); break;
    case mtype_projection: read_into(is, v.projection); break;
    // The value keeps its old content and m_type tells the caller that nothing was read. For
    // "foo(1, 2) pos3(...)" the next read starts after the first ")".
    case mtype_none: {
      // Unknown text: skip through its first ")".
      char c;
      // If no ")" follows, get fails at the end of the stream, which ends the loop and leaves the
      // stream failed.
      while (is.get(c) && c != ')') {
      }
      break;
    }
  }
  return is;
}

}  // namespace libgr
