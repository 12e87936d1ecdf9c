/*
 * Turns a drawn fault and two numbers into a changed copy of a file's bytes, with a readable note
 * of the change and whether it stayed inside a value. ApplyDamage takes the place from `a` and the
 * byte from `b`, so one draw always damages one content the same way. ValueClass, ClassAt and
 * InTag decide whether the change only altered a word or number, which no check sum would catch.
 */
#include "chaos/file_damage.h"

#include <ctype.h>
#include <stdio.h>

namespace camsim {
namespace {

// Indexed by the FaultKind value, so this order must follow the enum's; ParseFaultKind searches it
// in the same order.
const char* const kNames[kFaultKindCount] = {"none",     "drop",  "duplicate", "delay", "reorder",
                                             "truncate", "flip",  "insert",    "remove"};

// Bytes an inserted one is taken from: value characters and the format's own.
const char kInsertable[] = "0123456789AZaz _\n[]-";

// 0: not a value character, 1: a digit, 2: a letter.
int ValueClass(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (isdigit(u)) return 1;
  if (isalpha(u)) return 2;
  return 0;
}

// Past the end counts as no value, so the file's end never joins a value.
int ClassAt(const std::string& text, size_t at) { return at < text.size() ? ValueClass(text[at]) : 0; }

// Inside a line's tag ("[RESP]"): letters there name the line, they are no value.
bool InTag(const std::string& text, size_t at) {
  // The tag opens at the start of the line holding `at`, if that line begins with '['; both
  // brackets count as inside it, as does the rest of a line whose tag never closes.
  size_t start = at == 0 ? 0 : text.rfind('\n', at - 1);
  start = start == std::string::npos ? 0 : (at == 0 ? 0 : start + 1);
  if (start >= text.size() || text[start] != '[') return false;
  size_t close = text.find(']', start);
  return close == std::string::npos || at <= close;
}

// A non-printing byte is shown as two hex digits, so the note stays printable.
std::string Shown(char c) {
  if (c == '\n') return "'\\n'";
  unsigned char u = static_cast<unsigned char>(c);
  if (isprint(u)) return std::string("'") + c + "'";
  char text[8];
  snprintf(text, sizeof(text), "0x%02x", u);
  return text;
}

}  // namespace

const char* FaultKindName(FaultKind kind) { return kNames[static_cast<int>(kind)]; }

bool ParseFaultKind(const std::string& name, FaultKind& kind) {
  for (int i = 0; i < kFaultKindCount; ++i) {
    if (name == kNames[i]) {
      kind = static_cast<FaultKind>(i);
      return true;
    }
  }
  return false;
}

bool DamagesContent(FaultKind kind) {
  return kind == FaultKind::kTruncate || kind == FaultKind::kFlip || kind == FaultKind::kInsert ||
         kind == FaultKind::kRemove;
}

Damage ApplyDamage(FaultKind kind, const std::string& content, uint32_t a, uint32_t b) {
  Damage d;
  d.content = content;
  // From here on size is at least one, so the modulo below never divides by zero.
  if (!DamagesContent(kind) || content.empty()) return d;
  size_t size = content.size();
  size_t at = a % size;
  switch (kind) {
    case FaultKind::kTruncate:
      // at is below size, so a cut always loses at least one byte; at 0 it leaves an empty file.
      d.content.resize(at);
      d.what = "cut to " + std::to_string(at) + " of " + std::to_string(size) + " bytes";
      // Cut inside or just after the last value: that value now ends sooner.
      d.withinValue = at > 0 && ValueClass(content[at - 1]) != 0 &&
                      ValueClass(content[at]) == ValueClass(content[at - 1]);
      break;
    case FaultKind::kFlip: {
      char before = content[at];
      // The mask runs from 1 to 255, so the byte always changes; b = 7 gives mask 8 and turns '0'
      // into '8', still a digit, so withinValue holds.
      char after = static_cast<char>(static_cast<unsigned char>(before) ^ (1 + b % 255));
      d.content[at] = after;
      d.what = "byte " + std::to_string(at) + " " + Shown(before) + " became " + Shown(after);
      d.withinValue = ValueClass(before) != 0 && ValueClass(before) == ValueClass(after);
      break;
    }
    case FaultKind::kInsert: {
      // An insert may also land just past the last byte, so its place ranges over size + 1.
      at = a % (size + 1);
      // sizeof counts the array's closing NUL, which is left out of the draw.
      char added = kInsertable[b % (sizeof(kInsertable) - 1)];
      d.content.insert(at, 1, added);
      d.what = Shown(added) + " inserted at byte " + std::to_string(at);
      int cls = ValueClass(added);
      d.withinValue = cls != 0 && ((at > 0 && ClassAt(content, at - 1) == cls) || ClassAt(content, at) == cls);
      break;
    }
    case FaultKind::kRemove: {
      char removed = content[at];
      d.content.erase(at, 1);
      d.what = "byte " + std::to_string(at) + " " + Shown(removed) + " removed";
      int cls = ValueClass(removed);
      // Neighbours are judged in the original content, on either side of the removed byte.
      d.withinValue = cls != 0 && ((at > 0 && ClassAt(content, at - 1) == cls) || ClassAt(content, at + 1) == cls);
      break;
    }
    default:
      break;
  }
  // Judged on the original content: a change inside a line's tag alters the line's name, not a
  // value.
  if (InTag(content, at)) d.withinValue = false;
  return d;
}

}  // namespace camsim
