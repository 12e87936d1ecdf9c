#ifndef CAMLINK_COMMAND_SEAL_H_
#define CAMLINK_COMMAND_SEAL_H_

// The seal of exchanged files, an option both cameras switch on together
// (LK_SEAL=1, read with the role). A sealed file's first line carries, after
// the type's name, the exchange's sequence and a CRC-32:
//
//   [CMD] Cmd_Del 1765620000000001 0x1A2B3C4D
//
// The check covers the file's own name (the type's name, with ".cmp" for a
// completion file), a blank, the sequence, a newline, and every byte after
// the first line. A damaged name, sequence or body, a cut file, and a command
// file taken for a completion file all fail it. Readers that do not know the
// seal ignore the further words of the "[CMD]" line.
//
// Sequences: the master's command files and every notification carry a new
// sequence of the writing camera (wall-clock microseconds, increasing by at
// least one per file, so a restarted camera never repeats one that can still
// be on its way). A completion file carries the sequence of the command it
// answers; the card completion files, which the slave also writes unasked,
// carry a new one of the slave's.
//
// With the seal off, files are written and read exactly as without it.

#include <stdint.h>

#include <string>

#include "command/line_reader.h"

namespace camlink {

// Reads LK_SEAL ("1" switches the seal on, anything else or nothing leaves it
// off) and notes which side this camera is: the master side reads completion
// files, the slave side command files.
void SetSealFromEnv(bool masterSide);
bool SealOn();

enum class SealedFile {
  kCommand,  // a command or notification file
  kAnswer,   // a completion file
};

// The command type and sequence a sealed command file carries.
struct SentSequence {
  int32_t type = -1;  // none: not a command that awaits an answer
  uint64_t sequence = 0;
};

// The content with its "[CMD] <name>" line sealed; unchanged when the seal is
// off. A command file's sequence becomes the one its answer must carry: at
// once when `sent` is null, otherwise only once the caller notes `*sent`
// (NoteSentSequence) after the file is written.
std::string Sealed(const std::string& content, SealedFile file, SentSequence* sent = nullptr);

// The answer of `sent.type` must carry `sent.sequence` from now on; returns
// the sequence it had to carry before, for ForgetSentSequence.
uint64_t NoteSentSequence(const SentSequence& sent);
// Takes back a note whose file did not reach the other side whole.
void ForgetSentSequence(const SentSequence& sent, uint64_t before);

enum class ReceivedOpen { kOpened, kUnopened, kRefused, kLockHeld };

// Opens an arrived file for reading. With the seal on the file is read whole
// and its seal checked first; a file without a valid seal, one whose check
// fails, an answer that does not carry the sequence of the last command of
// its type this camera sent, and a notification or card text older than one
// already read are refused with the error "%s refused: <cause>" (the path)
// under `function`, and the reader is left closed. kUnopened: the file could
// not be opened, nothing logged. kLockHeld: another process held the file's
// exclusive lock past the bound; logged "%s not read: <why>", and the caller
// fails as for a file that is not there yet.
ReceivedOpen OpenReceived(LineReader& reader, const char* path, const char* function);

// Switches the seal off and forgets every sequence, as a restarted camera
// does before it reads its role.
void ForgetSeal();

// The largest file a sealed reader takes in whole.
const size_t kSealedFileLimit = 4u << 20;

}  // namespace camlink

#endif  // CAMLINK_COMMAND_SEAL_H_
