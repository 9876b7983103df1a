#pragma once
// A small JSON writer for the page's data: objects, arrays, strings,
// numbers that read back to the same double, base64 bytes.
#include <string>
#include <string_view>
#include <vector>

namespace hokuva {

class json_writer_t {
 public:
  json_writer_t& begin_object() { return open('{'); }
  json_writer_t& end_object() { return close('}'); }
  json_writer_t& begin_array() { return open('['); }
  json_writer_t& end_array() { return close(']'); }
  json_writer_t& key(std::string_view name);
  json_writer_t& string(std::string_view text);
  json_writer_t& number(double value);
  json_writer_t& null();
  json_writer_t& base64(std::string_view bytes);
  const std::string& text() const { return m_text; }

 private:
  json_writer_t& open(char c);
  json_writer_t& close(char c);
  void comma();
  std::string m_text;
  std::vector<bool> m_first;  // per open container: nothing written in it yet
  bool m_after_key = false;
};

// Whether bytes are UTF-8 text (a JSON string can carry them as they are).
bool is_utf8(std::string_view bytes);

}  // namespace hokuva
