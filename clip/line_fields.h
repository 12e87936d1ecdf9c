#ifndef CAMLINK_CLIP_LINE_FIELDS_H_
#define CAMLINK_CLIP_LINE_FIELDS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace camlink {

// Takes a line's white-space separated fields one after the other, the way a
// scan of the line reads them: each field must be there and well formed
// (numbers as whole 32-bit words), and once one is not, every later field is
// missing too. Words beyond the last field taken are ignored.
class LineFields {
 public:
  explicit LineFields(const std::string& line);

  bool Word(std::string& out);
  bool ULong(uint32_t& out);
  bool Long(int32_t& out);

 private:
  const std::string* NextWord();

  std::vector<std::string> m_words;
  size_t m_next;
  bool m_failed;
};

}  // namespace camlink

#endif  // CAMLINK_CLIP_LINE_FIELDS_H_
