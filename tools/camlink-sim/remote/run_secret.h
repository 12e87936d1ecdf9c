#ifndef CAMLINK_SIM_RUN_SECRET_H_
#define CAMLINK_SIM_RUN_SECRET_H_

// The shared secret with which a master program proves itself to the slave
// program: hex text, made by the slave from the system's random source at
// start or read from a file. It travels in the clear in the master's first
// message, so it keeps strangers who reach the port out, not a listener on
// the link.

#include <string>

namespace camsim {

// 32 hex digits from the system's random source; false with `error` filled
// when it gives none.
bool NewSecret(std::string& secret, std::string& error);

// A secret from a file of one line (16 to 256 characters, hex digits or
// letters; the line end is not part of it). A file that others than its
// owner may read or write is refused: the secret would not be one.
bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error);

// A secret as the master program is given it: the file when a path is given,
// else the CAMLINK_SIM_SECRET variable. False with `error` filled.
bool MasterSecret(const std::string& path, std::string& secret, std::string& error);

// Whether `given` equals `expected`, in a time that depends only on the
// length of `given`: how far a guess matched does not show.
bool SecretsEqual(const std::string& given, const std::string& expected);

}  // namespace camsim

#endif  // CAMLINK_SIM_RUN_SECRET_H_
