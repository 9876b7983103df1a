#pragma once
// A file a program writes (a show, a report, a firing script, a picture, a
// cue recorded into a script): the named file changes only once the new
// content is whole on disk, so a full disk, a crash or Ctrl-C leaves the old
// file as it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace libutils {

class output_file_t {
 public:
  output_file_t() = default;
  output_file_t(const output_file_t&) = delete;
  output_file_t& operator=(const output_file_t&) = delete;
  // An output never committed is removed.
  ~output_file_t();

  // Starts writing path. The file written is the end of path's chain of
  // links (writing a link writes the file it points to). A regular file,
  // or a new one, is written under a unique temporary name beside it,
  // created with O_CREAT|O_EXCL so that a planted link is never followed,
  // and gets the old file's mode and owner; a FIFO or a device is written
  // in place as a stream; a folder and a read-only file are refused.
  // False with the reason.
  bool open(const std::string& path);
  // Appends bytes; false, and false ever after, once a write has failed.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Flushes to the disk, checks, and renames over the target; on any
  // failure the temporary file is removed and the target left as it was.
  bool commit();
  // Removes the temporary file; the target stays as it was.
  void discard();

  // Why the last step failed ("No space left on device"), and its errno
  // (EACCES for a read-only file, EISDIR for a folder).
  const std::string& reason() const { return m_reason; }
  int error() const { return m_error; }
  // Where the bytes go, for a writer of its own (then commit checks them).
  int fd() const { return m_fd; }
  // The file that is written: path with its links followed.
  const std::string& target() const { return m_target; }
  // The temporary file's name; empty for a stream.
  const std::string& temporary() const { return m_temporary; }

 private:
  bool fail(int error);

  int m_fd = -1;
  bool m_failed = false;
  int m_error = 0;
  int m_slot = -1;  // where the interrupt handler finds the temporary name
  std::string m_target;
  std::string m_temporary;
  std::string m_reason;
};

// From now on SIGINT and SIGTERM first remove the temporary files of the
// outputs being written, then end the process as they would have: Ctrl-C
// during a report leaves neither a torn report nor a hidden file beside it.
void remove_outputs_on_interrupt();

// The whole of bytes written to path as above; false with the reason.
bool write_output_file(const std::string& path, std::string_view bytes, std::string& reason);

// The end of path's chain of symbolic links (path itself when it is none).
std::string link_target(const std::string& path);

// True when a and b both exist and are one file (same device and inode).
bool same_file(const std::string& a, const std::string& b);

}  // namespace libutils
