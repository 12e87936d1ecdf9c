/*
 * Keeps process-wide, per-type sequence records for the seal: a counter that issues increasing
 * sequences, the sequence each sent command's answer must carry, the newest command taken in, and
 * the newest notification read per file kind. Every public function locks the one mutex through
 * Held for its body only. A type outside the table returns 0 or false without locking.
 */
#include "command/seal_book.h"

#include <pthread.h>
#include <time.h>

#include "camlink/lk_types.h"

namespace camlink {
namespace seal_book {
namespace {

// Constant-initialised: nothing runs when the library is loaded.
pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
uint64_t g_last = 0;
// Zero-initialised as statics; 0 means nothing noted for that type.
uint64_t g_sent[LK_CMD_TYPE_NUM];
uint64_t g_taken[LK_CMD_TYPE_NUM];
uint64_t g_notice[2][LK_CMD_TYPE_NUM];  // [0] command and notification files, [1] completion files

class Held {
 public:
  Held() { pthread_mutex_lock(&g_mutex); }
  ~Held() { pthread_mutex_unlock(&g_mutex); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

bool Known(int32_t type) { return type >= 0 && type < LK_CMD_TYPE_NUM; }

uint64_t NowMicroseconds() {
  struct timespec now;
  // A clock failure gives 0, and Next then falls back to the last sequence plus one.
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace

uint64_t Next() {
  uint64_t now = NowMicroseconds();
  Held held;
  // Strictly increasing even if the clock stands still or goes back: last 1000 and now 1000 gives
  // 1001.
  g_last = now > g_last ? now : g_last + 1;
  return g_last;
}

uint64_t NoteSent(int32_t type, uint64_t sequence) {
  if (!Known(type)) return 0;
  Held held;
  uint64_t before = g_sent[type];
  g_sent[type] = sequence;
  return before;
}

void ReplaceSent(int32_t type, uint64_t sequence, uint64_t before) {
  if (!Known(type)) return;
  Held held;
  if (g_sent[type] == sequence) g_sent[type] = before;
}

bool IsAwaitedAnswer(int32_t type, uint64_t sequence, uint64_t& awaited) {
  awaited = 0;
  if (!Known(type)) return false;
  Held held;
  awaited = g_sent[type];
  // A record of 0 matches nothing, not even an answer carrying sequence 0.
  return awaited != 0 && sequence == awaited;
}

bool TakeCommand(int32_t type, uint64_t sequence, uint64_t& newest) {
  newest = 0;
  if (!Known(type)) return false;
  Held held;
  newest = g_taken[type];
  // An equal sequence is taken again, so rereading the same file is accepted.
  if (sequence < newest) return false;
  g_taken[type] = sequence;
  return true;
}

uint64_t AnswerSequence(int32_t type) {
  if (!Known(type)) return 0;
  Held held;
  return g_taken[type];
}

bool TakeNotice(int32_t type, bool answerFile, uint64_t sequence, uint64_t& newest) {
  newest = 0;
  if (!Known(type)) return false;
  Held held;
  // Separate rows keep a notification and a completion file of the same type from refusing each
  // other.
  uint64_t& kept = g_notice[answerFile ? 1 : 0][type];
  newest = kept;
  if (sequence < kept) return false;
  kept = sequence;
  return true;
}

void Reset() {
  Held held;
  g_last = 0;
  for (int type = 0; type < LK_CMD_TYPE_NUM; ++type) {
    g_sent[type] = 0;
    g_taken[type] = 0;
    g_notice[0][type] = 0;
    g_notice[1][type] = 0;
  }
}

}  // namespace seal_book
}  // namespace camlink
