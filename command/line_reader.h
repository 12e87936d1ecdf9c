#ifndef CAMLINK_COMMAND_LINE_READER_H_
#define CAMLINK_COMMAND_LINE_READER_H_

#include <string>

namespace camlink {

// Reads an exchanged file line by line. Only a regular file opens: a missing
// path, a directory, a device or a symbolic link at the path (the exchange
// directory is writable by all) fails like a file that cannot be opened, and
// a FIFO planted at the path never blocks the caller. The file is read under
// a shared lock, taken with the writers' bounded wait and kept until Close().
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool Open(const char* path);
  bool Open(const std::string& path) { return Open(path.c_str()); }
  // After a failed Open(): true when the file was there but another process
  // held its exclusive lock past the bound.
  bool LockHeld() const { return m_lockHeld; }
  // The next line without its newline; a last line without a newline counts.
  // False at the end of the file (or on a read error, which ends the file).
  bool Next(std::string& line);
  // True when the line Next() gave last was the file's end without its
  // newline: a writer killed in the middle of its write leaves one.
  bool LastLineCut() const { return m_lastCut; }
  bool AtEnd();
  void Close();
  // Reads the rest of the file into the reader, from where Next() then serves
  // its lines; false (the reader closed) when it is larger than `limit`.
  bool ReadWhole(size_t limit);
  // The lines not yet served, after ReadWhole() the whole file.
  const std::string& Buffered() const { return m_buffer; }

 private:
  bool Fill();

  int m_fd = -1;
  bool m_lockHeld = false;
  bool m_eof = false;
  bool m_lastCut = false;
  std::string m_buffer;
  size_t m_pos = 0;
};

}  // namespace camlink

#endif  // CAMLINK_COMMAND_LINE_READER_H_
