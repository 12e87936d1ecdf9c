#ifndef CAMLINK_SIM_RECORD_H_
#define CAMLINK_SIM_RECORD_H_

// What a camera tells the simulator: a kind ("reply", "reaction",
// "transfer", ...) and named fields in the order they were added. It travels
// as one wire message: the kind, then name and value pairs.

#include <stdint.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "transport/wire.h"

namespace camsim {

class Record {
 public:
  Record() = default;
  explicit Record(std::string kind) : m_kind(std::move(kind)) {}

  const std::string& Kind() const { return m_kind; }

  Record& Set(const std::string& name, const std::string& value);
  Record& Set(const std::string& name, const char* value) {
    return Set(name, std::string(value != nullptr ? value : ""));
  }
  Record& Set(const std::string& name, bool value) { return Set(name, value ? "yes" : "no"); }
  template <typename Number, typename = std::enable_if_t<std::is_integral<Number>::value &&
                                                         !std::is_same<Number, bool>::value>>
  Record& Set(const std::string& name, Number value) {
    return Set(name, std::to_string(value));
  }

  bool Has(const std::string& name) const;
  // The field's value, or the empty text.
  std::string Get(const std::string& name) const;
  long long GetInt(const std::string& name, long long fallback = 0) const;
  const std::vector<std::pair<std::string, std::string>>& Fields() const { return m_fields; }

  Message ToMessage() const;
  // False when the message is not a record (no kind, or an odd pair).
  static bool FromMessage(const Message& message, Record& record);

 private:
  std::string m_kind;
  std::vector<std::pair<std::string, std::string>> m_fields;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_RECORD_H_
