/*
 * Seals outgoing file content by extending its "[CMD] <name>" first line with a sequence and a
 * CRC-32, and checks arriving files against the same rule before anyone reads them. Sealed picks
 * the sequence from seal_book: the awaited one for a non-card completion file, a new one
 * otherwise. For a command it also records what the answer must carry. On the reading side
 * OpenReceived reads the whole file, Refusal parses the seal words and recomputes the check, and
 * SequenceRefusal asks seal_book whether the sequence is still fresh. Two atomic flags, set by
 * SetSealFromEnv and cleared by ForgetSeal, hold the seal switch and this camera's side.
 */
#include "command/seal.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <exception>
#include <vector>

#include "camlink/lk_types.h"
#include "command/cmd_names.h"
#include "command/crc32.h"
#include "command/file_lock.h"
#include "command/seal_book.h"
#include "link/log.h"

namespace camlink {
namespace {

// Both start off, so until SetSealFromEnv runs, Sealed returns content unchanged and OpenReceived
// takes every file it can open.
std::atomic<bool> g_sealOn{false};
std::atomic<bool> g_masterSide{false};

const char kCmdTag[] = "[CMD] ";
// sizeof counts the terminating NUL, so this is the six characters of "[CMD] ".
const size_t kCmdTagSize = sizeof kCmdTag - 1;
const size_t kSequenceDigits = 20;  // 2^64 - 1 has 20
const size_t kCheckSize = 10;       // "0x" and eight hexadecimal digits

bool IsCardText(int32_t type) { return type == LK_CMD_Q7INF || type == LK_CMD_Q7STAT; }

// Unpadded decimal, e.g. 42 gives "42"; ParseSequence accepts exactly this form.
std::string SequenceText(uint64_t sequence) {
  return std::to_string(static_cast<unsigned long long>(sequence));
}

// The CRC-32 of the file's name, its sequence and its body.
uint32_t CheckOf(const std::string& name, SealedFile file, const std::string& sequence,
                 const char* body, size_t bodySize) {
  // The order is name, ".cmp" for completion files only, blank, sequence, newline, body; Sealed
  // and Refusal must feed the same bytes. Because the file kind enters the check, a command file
  // taken for a completion file fails it.
  uint32_t crc = Crc32(name.data(), name.size());
  if (file == SealedFile::kAnswer) crc = Crc32(".cmp", 4, crc);
  crc = Crc32(" ", 1, crc);
  crc = Crc32(sequence.data(), sequence.size(), crc);
  crc = Crc32("\n", 1, crc);
  return Crc32(body, bodySize, crc);
}

// A decimal sequence as the writer prints it: digits only, no sign, 64 bits.
bool ParseSequence(const std::string& text, uint64_t& out) {
  // Rejects empty text, signs and blanks before strtoull; a 20-digit value above 2^64-1 still
  // passes here and is caught by ERANGE.
  if (text.empty() || text.size() > kSequenceDigits) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // strtoull only sets errno on overflow, so it must be cleared first.
  errno = 0;
  unsigned long long value = strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  out = static_cast<uint64_t>(value);
  return true;
}

bool ParseCheck(const std::string& text, uint32_t& out) {
  // Exactly "0x" and eight digits, uppercase only as Sealed writes them; "0x1a2b3c4d" is refused.
  if (text.size() != kCheckSize || text[0] != '0' || text[1] != 'x') return false;
  uint32_t value = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = (value << 4) | digit;
  }
  out = value;
  return true;
}

// The words of a first line after "[CMD] ", split at single blanks.
std::vector<std::string> SealWords(const std::string& line) {
  // Precondition: the line starts with "[CMD] ". Two blanks in a row yield an empty word; "[CMD]
  // Cmd_Del 12 0x0000ABCD" yields "Cmd_Del", "12", "0x0000ABCD".
  std::vector<std::string> words;
  size_t from = kCmdTagSize;
  for (;;) {
    size_t blank = line.find(' ', from);
    words.push_back(line.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
    if (blank == std::string::npos) break;
    from = blank + 1;
  }
  return words;
}

// Why a file with a well-formed seal is not taken; empty when it is.
std::string SequenceRefusal(int32_t type, SealedFile file, uint64_t sequence) {
  uint64_t other = 0;
  // Non-card completion files must match the awaited sequence; commands up to LK_CMD_SERVICELOG go
  // through TakeCommand; all other files go through TakeNotice, kept apart by file kind.
  if (file == SealedFile::kAnswer && !IsCardText(type)) {
    if (seal_book::IsAwaitedAnswer(type, sequence, other)) return std::string();
    return "stale answer (sequence " + SequenceText(sequence) + ", awaited " +
           (other == 0 ? std::string("none") : SequenceText(other)) + ")";
  }
  if (file == SealedFile::kCommand && type <= LK_CMD_SERVICELOG) {
    if (seal_book::TakeCommand(type, sequence, other)) return std::string();
    return "stale command (sequence " + SequenceText(sequence) + ", newer " + SequenceText(other) +
           " taken)";
  }
  if (seal_book::TakeNotice(type, file == SealedFile::kAnswer, sequence, other)) {
    return std::string();
  }
  return "stale notification (sequence " + SequenceText(sequence) + ", newer " +
         SequenceText(other) + " read)";
}

// Checks a whole sealed file; the cause of a refusal, empty when it is taken.
std::string Refusal(const std::string& content) {
  size_t end = content.find('\n');
  if (content.compare(0, kCmdTagSize, kCmdTag) != 0 || end == std::string::npos) {
    return "no seal";
  }
  std::vector<std::string> words = SealWords(content.substr(0, end));
  // A first line holding only the name comes from a writer with the seal off.
  if (words.size() == 1) return "unsealed peer (the seal is on here: switch it on on both cameras)";
  uint64_t sequence = 0;
  uint32_t check = 0;
  if (words.size() != 3 || !ParseSequence(words[1], sequence) || !ParseCheck(words[2], check)) {
    return "no seal";
  }
  int32_t type = CmdTypeOf(words[0]);
  bool master = g_masterSide.load();
  // On the master side, types up to LK_CMD_SERVICELOG are read as completion files; every other
  // type, and every file on the slave side, as a command file.
  SealedFile file =
      master && type <= LK_CMD_SERVICELOG ? SealedFile::kAnswer : SealedFile::kCommand;
  size_t bodyAt = end + 1;
  // Checked before the type is judged, so a damaged name is refused as "check failed".
  if (CheckOf(words[0], file, words[1], content.data() + bodyAt, content.size() - bodyAt) != check) {
    return "check failed";
  }
  // A name that maps to LK_CMD_NONE but differs from that type's own name is refused.
  if (type == LK_CMD_NONE && words[0] != CmdName(LK_CMD_NONE)) return "unknown type";
  return SequenceRefusal(type, file, sequence);
}

}  // namespace

void SetSealFromEnv(bool masterSide) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the host sets its environment before it loads us
  const char* value = getenv("LK_SEAL");
  // Only the exact text "1" switches the seal on.
  g_sealOn.store(value != nullptr && strcmp(value, "1") == 0);
  g_masterSide.store(masterSide);
}

bool SealOn() { return g_sealOn.load(); }

void ForgetSeal() {
  g_sealOn.store(false);
  g_masterSide.store(false);
  seal_book::Reset();
}

std::string Sealed(const std::string& content, SealedFile file, SentSequence* sent) {
  if (!SealOn()) return content;
  size_t end = content.find('\n');
  // Content without a "[CMD] " first line ended by a newline is passed through unsealed.
  if (content.compare(0, kCmdTagSize, kCmdTag) != 0 || end == std::string::npos) return content;
  std::string name = content.substr(kCmdTagSize, end - kCmdTagSize);
  int32_t type = CmdTypeOf(name);
  uint64_t sequence;
  if (file == SealedFile::kAnswer && !IsCardText(type)) {
    // The sequence of the newest command taken in; 0 when none was taken.
    sequence = seal_book::AnswerSequence(type);
  } else {
    sequence = seal_book::Next();
    if (file == SealedFile::kCommand && type <= LK_CMD_SERVICELOG) {
      // With `sent` given, the note waits for NoteSentSequence after the write, so a failed write
      // does not change the awaited answer.
      if (sent == nullptr) {
        seal_book::NoteSent(type, sequence);
      } else {
        sent->type = type;
        sent->sequence = sequence;
      }
    }
  }
  std::string sequenceText = SequenceText(sequence);
  size_t bodyAt = end + 1;
  uint32_t check = CheckOf(name, file, sequenceText, content.data() + bodyAt, content.size() - bodyAt);
  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string checkText = "0x";
  // Eight nibbles from the top, zero-padded, so the text is always the ten characters ParseCheck
  // expects.
  for (int shift = 28; shift >= 0; shift -= 4) checkText += kHexDigits[(check >> shift) & 0xFu];
  std::string sealed;
  // The extra 2 covers the two blanks inserted before the sequence and the check.
  sealed.reserve(content.size() + sequenceText.size() + kCheckSize + 2);
  sealed.append(content, 0, end);
  sealed += ' ';
  sealed += sequenceText;
  sealed += ' ';
  sealed += checkText;
  // Appends from the newline on, so the body is exactly the bytes the check covered.
  sealed.append(content.data() + end, content.size() - end);
  return sealed;
}

uint64_t NoteSentSequence(const SentSequence& sent) {
  // The default type -1 means Sealed recorded nothing, and 0 is returned.
  if (sent.type < 0) return 0;
  return seal_book::NoteSent(sent.type, sent.sequence);
}

void ForgetSentSequence(const SentSequence& sent, uint64_t before) {
  if (sent.type < 0) return;
  seal_book::ReplaceSent(sent.type, sent.sequence, before);
}

ReceivedOpen OpenReceived(LineReader& reader, const char* path, const char* function) {
  if (!reader.Open(path)) {
    // LockHeld separates a file locked elsewhere from one that could not be opened at all.
    if (!reader.LockHeld()) return ReceivedOpen::kUnopened;
    LK_LOG_AS(function, LK_LOG_ERROR, "%s not read: %s", path, kLockHeldText);
    return ReceivedOpen::kLockHeld;
  }
  if (!SealOn()) return ReceivedOpen::kOpened;
  std::string cause;
  try {
    // Preset so that a ReadWhole refusal, e.g. a file over kSealedFileLimit, reports "too large".
    cause = "too large";
    if (reader.ReadWhole(kSealedFileLimit)) cause = Refusal(reader.Buffered());
  } catch (const std::exception&) {
    cause = "not read whole";
  }
  if (cause.empty()) return ReceivedOpen::kOpened;
  // Closed so that a caller cannot read a refused file by mistake.
  reader.Close();
  LK_LOG_AS(function, LK_LOG_ERROR, "%s refused: %s", path, cause.c_str());
  return ReceivedOpen::kRefused;
}

}  // namespace camlink
