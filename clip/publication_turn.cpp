/*
 * Keeps one process-wide turn under a pthread mutex: the constructor counts itself in g_waiting,
 * waits on g_done while a turn is busy, then takes it; the destructor frees the turn and wakes one
 * waiter, which rechecks g_busy in its loop.
 */
#include "clip/publication_turn.h"

#include <pthread.h>

namespace camlink {
namespace {

// Constant-initialised: nothing runs when the library is loaded.
pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_done = PTHREAD_COND_INITIALIZER;
bool g_busy = false;
int g_waiting = 0;

}  // namespace

PublicationTurn::PublicationTurn() {
  pthread_mutex_lock(&g_mutex);
  ++g_waiting;
  while (g_busy) pthread_cond_wait(&g_done, &g_mutex);
  --g_waiting;
  g_busy = true;
  pthread_mutex_unlock(&g_mutex);
}

PublicationTurn::~PublicationTurn() {
  pthread_mutex_lock(&g_mutex);
  g_busy = false;
  pthread_cond_signal(&g_done);
  pthread_mutex_unlock(&g_mutex);
}

int PublicationsWaiting() {
  pthread_mutex_lock(&g_mutex);
  int waiting = g_waiting;
  pthread_mutex_unlock(&g_mutex);
  return waiting;
}

}  // namespace camlink
