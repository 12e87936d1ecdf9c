#ifndef CAMLINK_COMMAND_SEAL_BOOK_H_
#define CAMLINK_COMMAND_SEAL_BOOK_H_

#include <stdint.h>

namespace camlink {

// What the seal keeps per type, process-wide: the last command sent, the
// newest command taken in, and the newest notification or card text read.
// Its own lock is a leaf: held for a few comparisons only, never while
// another lock is taken or a file is touched, so it nests safely inside the
// card and queue mutexes that writers already hold.
namespace seal_book {

// A new sequence of this camera: wall-clock microseconds, at least one above
// the last one given.
uint64_t Next();

// The master's command of `type` went out with `sequence`; returns the
// sequence noted before.
uint64_t NoteSent(int32_t type, uint64_t sequence);
// Puts `before` back while `sequence` is still the one noted for `type`.
void ReplaceSent(int32_t type, uint64_t sequence, uint64_t before);
// True when `sequence` is that of the last command of `type` sent; `awaited`
// receives that one (0: none sent).
bool IsAwaitedAnswer(int32_t type, uint64_t sequence, uint64_t& awaited);

// A command of `type` with `sequence` arrived: true, and it becomes the one
// answers carry, unless a newer one was taken in already (`newest`).
bool TakeCommand(int32_t type, uint64_t sequence, uint64_t& newest);
// The sequence the answer of `type` carries: the newest command taken in.
uint64_t AnswerSequence(int32_t type);

// A notification (or card completion file) of `type` with `sequence` was
// read: true unless a newer one of its type was read before (`newest`).
bool TakeNotice(int32_t type, bool answerFile, uint64_t sequence, uint64_t& newest);

// Forgets everything (tests that stand for a restarted camera).
void Reset();

}  // namespace seal_book
}  // namespace camlink

#endif  // CAMLINK_COMMAND_SEAL_BOOK_H_
