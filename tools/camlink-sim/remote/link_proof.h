#ifndef CAMLINK_SIM_LINK_PROOF_H_
#define CAMLINK_SIM_LINK_PROOF_H_

// How the two programs prove to each other that they hold the run's secret
// without sending it: each side sends a fresh random nonce, and each answers
// with a keyed hash (BLAKE3's keyed mode, from its authors' C library) of
// both nonces and what it is proving, under a key derived from the secret.
// A captured exchange does not replay (the other side's nonce is new each
// time), and a peer that does not know the secret learns nothing from it
// that answers another nonce.

#include <stdint.h>

#include <array>
#include <string>

#include "transport/wire.h"

namespace camsim {

// The key both sides derive from the secret's text.
using ProofKey = std::array<uint8_t, 32>;
ProofKey DeriveProofKey(const std::string& secret);

// What a nonce from the other side must be: at least 128 bits in hex, and
// short enough to stay a handshake's.
const size_t kMinNonceChars = 32;
const size_t kMaxNonceChars = 64;

// 32 hex digits from the system's random source; false with `error` filled.
bool NewNonce(std::string& nonce, std::string& error);

// The proof (64 hex digits) of `fields`: what is proven ("slave", "master",
// "link"), the purpose, both nonces. The fields are framed as a wire
// message, so that no two lists of fields give the same bytes.
std::string ProofOf(const ProofKey& key, const Message& fields);

}  // namespace camsim

#endif  // CAMLINK_SIM_LINK_PROOF_H_
