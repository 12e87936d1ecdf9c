#ifndef CAMLINK_COMMAND_FILE_LOCK_H_
#define CAMLINK_COMMAND_FILE_LOCK_H_

namespace camlink {

// How long, at most, a writer or a reader of an exchanged file waits for
// another holder of the file's lock (a transport carrying the file, another
// writer) before it gives up. No library mutex is ever held over this wait.
const int kFileLockWaitMs = 1000;

// Takes `operation` (LOCK_SH or LOCK_EX) on `fd`, trying without blocking and
// pausing 1, 2, 4 ... up to 50 ms between tries until the pauses add up to
// kFileLockWaitMs. False with errno set (EWOULDBLOCK: still held elsewhere).
bool TakeFileLock(int fd, int operation);

// True when `path` still names the file open at `fd`. A transport that
// renames another file over the path while a writer or reader waits for the
// lock leaves it holding a file nobody reads any more; it opens the path
// again then, at most kFileReopenTries times in all (ESTALE after that).
bool FileIsAtPath(int fd, const char* path);
const int kFileReopenTries = 4;

// The text of a lock that was still held elsewhere when the bound ran out.
extern const char kLockHeldText[];

// Replaces the pause between two tries of a lock that another holder has
// (null restores the real sleep of `ms` milliseconds), so that a test can see
// a writer or reader wait, or run through its bound without real time.
void SetFileLockPauseForTest(void (*pause)(int ms));

}  // namespace camlink

#endif  // CAMLINK_COMMAND_FILE_LOCK_H_
