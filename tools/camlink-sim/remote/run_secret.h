#ifndef CAMLINK_SIM_RUN_SECRET_H_
#define CAMLINK_SIM_RUN_SECRET_H_

// The shared secret with which the master and the slave program prove
// themselves to each other (link_proof.h): hex text, made by the slave from
// the system's random source at start or read from a file. It never travels:
// each side shows a keyed hash of the other's fresh nonce instead.

#include <string>

namespace camsim {

// 32 hex digits from the system's random source; false with `error` filled
// when it gives none.
bool NewSecret(std::string& secret, std::string& error);

// A secret from a file of one line (32 to 256 letters, digits, '-' or '_';
// the line end is not part of it). The file is opened without following a
// symbolic link, and taken only when it is a regular file of the running
// user that no one else may read or write: one planted by another user, or
// open to others, holds no secret. A weak secret (shorter than 32
// characters, 128 bits in hex; all one character) is refused.
bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error);

// A secret as the master program is given it: the file when a path is given,
// else the CAMLINK_SIM_SECRET variable, which is then removed from the
// environment (the cameras this program starts do not inherit it). False
// with `error` filled.
bool MasterSecret(const std::string& path, std::string& secret, std::string& error);

// Whether `given` equals `expected`, in a time that depends only on the
// length of `given`: how far a guess matched does not show.
bool SecretsEqual(const std::string& given, const std::string& expected);

}  // namespace camsim

#endif  // CAMLINK_SIM_RUN_SECRET_H_
