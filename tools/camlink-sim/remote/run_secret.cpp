/*
 * Obtains and checks the run's shared secret. NewSecret turns 16 random bytes into 32 lowercase
 * hex digits, while ReadSecretFile and MasterSecret take the text from a file or from
 * CAMLINK_SIM_SECRET and accept it only if IsSecretText passes. SecretsEqual compares a proof
 * against the expected text with no early exit. Each function reports failure through its bool
 * result with `error` filled, and `secret` is assigned only on success.
 */
#include "remote/run_secret.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace camsim {
namespace {

// 16 bytes become 32 hex digits, exactly kMinSecret, so a made secret is the shortest length
// accepted.
const size_t kSecretBytes = 16;
// 128 bits, written in hex as the slave makes it.
const size_t kMinSecret = 2 * kSecretBytes;
// Bounds both the length check and the buffer ReadSecretFile reads into.
const size_t kMaxSecret = 256;
const char kSecretForm[] = "one line of 32 to 256 letters or digits, not all the same";

// Accepts 32 to 256 characters from 0-9, a-z, A-Z, '-' and '_', not all alike; text[0] is reached
// only after the length check has ensured at least 32 characters, so 32 zeros fail only at the
// last test.
bool IsSecretText(const std::string& text) {
  if (text.size() < kMinSecret || text.size() > kMaxSecret) return false;
  for (char c : text) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && c != '-' && c != '_') return false;
  }
  // All one character (zeros, say) is no secret, whatever its length.
  return text.find_first_not_of(text[0]) != std::string::npos;
}

}  // namespace

bool NewSecret(std::string& secret, std::string& error) {
  unsigned char bytes[kSecretBytes];
  size_t done = 0;
  while (done < sizeof(bytes)) {
    // getrandom may return fewer bytes than asked, so the loop continues from `done` until all 16
    // are filled.
    ssize_t n = getrandom(bytes + done, sizeof(bytes) - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("no random bytes for the secret: ") + strerror(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  secret.clear();
  for (unsigned char b : bytes) {
    // High nibble first: byte 167 gives kHex[10] 'a' then kHex[7] '7'.
    secret += kHex[b >> 4];
    secret += kHex[b & 15];
  }
  return true;
}

bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error) {
  // O_NOFOLLOW: a symbolic link in its place (planted in a shared
  // directory, say) is not followed; O_NONBLOCK: a FIFO does not block.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    // Saved so the ELOOP test and strerror see the same value, whichever call failed.
    int why = errno;
    error = "the secret file " + path + ": " +
            (why == ELOOP ? std::string("a symbolic link, which is not followed") : strerror(why));
    if (fd >= 0) close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    error = "the secret file " + path + " is not a regular file";
    return false;
  }
  if (st.st_uid != geteuid()) {
    close(fd);
    error = "the secret file " + path + " belongs to another user (uid " + std::to_string(st.st_uid) +
            "): only a file of the user running this program is taken";
    return false;
  }
  // Any group or other permission bit refuses the file: mode 0640 fails, 0600 passes.
  if ((st.st_mode & 077) != 0) {
    close(fd);
    error = "the secret file " + path + " may be read or written by others than its owner (chmod 600)";
    return false;
  }
  // Four spare bytes let a 256-character line end in "\r\n"; anything longer still reads past 256
  // characters and fails the length check.
  char buffer[kMaxSecret + 4];
  ssize_t n = read(fd, buffer, sizeof(buffer));
  close(fd);
  // A failed read gives empty text, which IsSecretText refuses.
  std::string text(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!IsSecretText(text)) {
    error = "the secret file " + path + " holds no strong secret (" + kSecretForm + ")";
    return false;
  }
  secret = text;
  return true;
}

bool MasterSecret(const std::string& path, std::string& secret, std::string& error) {
  const char* value = getenv("CAMLINK_SIM_SECRET");
  std::string text = value != nullptr ? value : "";
  // Read once and gone: no camera started from here inherits it.
  unsetenv("CAMLINK_SIM_SECRET");
  // The variable is already unset here, so it is gone even when the file is used instead.
  if (!path.empty()) return ReadSecretFile(path, secret, error);
  if (text.empty()) {
    error = "the slave program's secret is needed: --secret-file FILE or CAMLINK_SIM_SECRET "
            "(the slave prints it when it starts)";
    return false;
  }
  if (!IsSecretText(text)) {
    error = std::string("CAMLINK_SIM_SECRET holds no strong secret (") + kSecretForm + ")";
    return false;
  }
  secret = text;
  return true;
}

bool SecretsEqual(const std::string& given, const std::string& expected) {
  // Every byte of `given` is weighed, against the expected text cycled over.
  unsigned diff = given.size() == expected.size() ? 0 : 1;
  // Returns before the loop so that i % expected.size() never divides by zero.
  if (expected.empty()) return false;
  // With given "ab" and expected "abc", diff starts at 1 for the length mismatch, both bytes
  // match, and the result is still false.
  for (size_t i = 0; i < given.size(); ++i) {
    diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i % expected.size()]);
  }
  return diff == 0;
}

}  // namespace camsim
