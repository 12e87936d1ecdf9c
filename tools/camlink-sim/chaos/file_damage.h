#ifndef CAMLINK_SIM_FILE_DAMAGE_H_
#define CAMLINK_SIM_FILE_DAMAGE_H_

// What a hostile transport does to one exchanged file. The simulator draws a
// fault and two numbers; the camera's transport applies them to the file's
// bytes, so the same draw damages the same file the same way every run.

#include <stdint.h>

#include <string>

namespace camsim {

enum class FaultKind {
  kNone,
  kDrop,       // lost without a word
  kDuplicate,  // arrives twice
  kDelay,      // held back until the simulator lets it go
  kReorder,    // held back until the camera's next file has gone
  kTruncate,   // cut short
  kFlip,       // one byte changed
  kInsert,     // one byte added
  kRemove,     // one byte taken out
};
const int kFaultKindCount = 9;

const char* FaultKindName(FaultKind kind);
// False when `name` names no fault.
bool ParseFaultKind(const std::string& name, FaultKind& kind);
// Truncation and the byte faults change the content; the others move it.
bool DamagesContent(FaultKind kind);

struct Damage {
  std::string content;
  std::string what;  // "byte 12 '0' became '8'"
  // The damage stays inside a word or number: a changed digit beside other
  // digits, a letter among letters, a file cut just after such a character.
  // The file format has no check sum, so the result can be another valid
  // file; a reader that takes a different value from it is not at fault.
  bool withinValue = false;
};

// Applies a content fault; `a` picks the place, `b` the byte. An empty file,
// or a fault that moves rather than damages, comes back unchanged.
Damage ApplyDamage(FaultKind kind, const std::string& content, uint32_t a, uint32_t b);

}  // namespace camsim

#endif  // CAMLINK_SIM_FILE_DAMAGE_H_
