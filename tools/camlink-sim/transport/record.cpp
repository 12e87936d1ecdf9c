/*
 * Holds a record as a kind plus name/value pairs in first-insertion order, each lookup a linear
 * scan. ToMessage flattens it to the kind followed by every name and value, and FromMessage
 * rebuilds a record from such a message.
 */
#include "transport/record.h"

#include <stdlib.h>

namespace camsim {

// A name already present keeps its slot and only takes the new value, so order follows first
// insertion.
Record& Record::Set(const std::string& name, const std::string& value) {
  for (auto& field : m_fields) {
    if (field.first == name) {
      field.second = value;
      return *this;
    }
  }
  m_fields.emplace_back(name, value);
  return *this;
}

bool Record::Has(const std::string& name) const {
  for (const auto& field : m_fields) {
    if (field.first == name) return true;
  }
  return false;
}

std::string Record::Get(const std::string& name) const {
  for (const auto& field : m_fields) {
    if (field.first == name) return field.second;
  }
  return std::string();
}

long long Record::GetInt(const std::string& name, long long fallback) const {
  std::string text = Get(name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  long long value = strtoll(text.c_str(), &end, 10);
  // A trailing character after the digits, as in "12x", gives the fallback.
  return *end == '\0' ? value : fallback;
}

Message Record::ToMessage() const {
  Message message{m_kind};
  for (const auto& field : m_fields) {
    message.push_back(field.first);
    message.push_back(field.second);
  }
  return message;
}

bool Record::FromMessage(const Message& message, Record& record) {
  // A kind plus pairs makes an odd count: ["reply","id","7"] has 3 parts, while an even count
  // would leave a name without a value.
  if (message.empty() || message[0].empty() || message.size() % 2 == 0) return false;
  // Replacing the whole record drops any fields it held before.
  record = Record(message[0]);
  for (size_t i = 1; i + 1 < message.size(); i += 2) record.Set(message[i], message[i + 1]);
  return true;
}

}  // namespace camsim
