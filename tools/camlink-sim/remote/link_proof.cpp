/*
 * Derives the proof key from the secret with BLAKE3's key-derivation mode, and computes each proof
 * as a keyed BLAKE3 hash of the wire encoding of its fields, written in lowercase hex.
 */
#include "remote/link_proof.h"

#include <blake3.h>

#include "remote/run_secret.h"

namespace camsim {
namespace {

// BLAKE3's key derivation takes a context that names this use alone.
const char kKeyContext[] = "camlink-sim 2026 two-host link proof key";

// Each byte becomes two hex digits, high nibble first: 0x3c gives "3c".
std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

}  // namespace

ProofKey DeriveProofKey(const std::string& secret) {
  blake3_hasher hasher;
  blake3_hasher_init_derive_key(&hasher, kKeyContext);
  blake3_hasher_update(&hasher, secret.data(), secret.size());
  ProofKey key;
  blake3_hasher_finalize(&hasher, key.data(), key.size());
  return key;
}

bool NewNonce(std::string& nonce, std::string& error) { return NewSecret(nonce, error); }

std::string ProofOf(const ProofKey& key, const Message& fields) {
  std::string framed;
  // Fields that cannot be framed give an empty proof.
  if (!EncodeMessage(fields, framed)) return "";
  blake3_hasher hasher;
  blake3_hasher_init_keyed(&hasher, key.data());
  blake3_hasher_update(&hasher, framed.data(), framed.size());
  // BLAKE3_OUT_LEN is 32 bytes, which Hex turns into the 64 digits of a proof.
  uint8_t out[BLAKE3_OUT_LEN];
  blake3_hasher_finalize(&hasher, out, sizeof(out));
  return Hex(out, sizeof(out));
}

}  // namespace camsim
