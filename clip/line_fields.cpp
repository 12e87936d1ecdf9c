/*
 * Splits the line into words once and hands them out in order through NextWord; the shared failure
 * flag makes every call after one missing or malformed field fail too, as a scan stops at its
 * first mismatch.
 */
#include "clip/line_fields.h"

#include "command/numbers.h"
#include "command/words.h"

namespace camlink {

LineFields::LineFields(const std::string& line)
    : m_words(SplitWords(line)), m_next(0), m_failed(false) {}

const std::string* LineFields::NextWord() {
  if (m_failed || m_next >= m_words.size()) {
    m_failed = true;
    return nullptr;
  }
  return &m_words[m_next++];
}

bool LineFields::Word(std::string& out) {
  const std::string* word = NextWord();
  if (word == nullptr) return false;
  out = *word;
  return true;
}

bool LineFields::ULong(uint32_t& out) {
  const std::string* word = NextWord();
  // A word that does not parse is still consumed and sets the flag.
  if (word == nullptr || !ParseULongWord(*word, out)) m_failed = true;
  return !m_failed;
}

bool LineFields::Long(int32_t& out) {
  const std::string* word = NextWord();
  if (word == nullptr || !ParseLongWord(*word, out)) m_failed = true;
  return !m_failed;
}

}  // namespace camlink
