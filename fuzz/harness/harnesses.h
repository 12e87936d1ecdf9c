/*
 * Declares each harness entry; every one matches the signature of Harness::run, taking one fuzz
 * input as bytes and its size, so it can be named in the table that FindHarness searches.
 */
#ifndef CAMLINK_FUZZ_HARNESS_HARNESSES_H_
#define CAMLINK_FUZZ_HARNESS_HARNESSES_H_

#include <stddef.h>
#include <stdint.h>

// One harness per reader of an exchanged file (the table is in table.cpp).
namespace camlink_fuzz {

// These two compare the strict reader's record with a second reading of the same input, line by
// line.
void FuzzRequestCmd(const uint8_t* data, size_t size);
void FuzzRespCmd(const uint8_t* data, size_t size);
void FuzzExtCardInfo(const uint8_t* data, size_t size);
void FuzzExtCardStat(const uint8_t* data, size_t size);
void FuzzChkSlaveClip(const uint8_t* data, size_t size);
void FuzzSlaveShotList(const uint8_t* data, size_t size);
void FuzzSlaveDelClip(const uint8_t* data, size_t size);
void FuzzSlaveSalvageClip(const uint8_t* data, size_t size);
void FuzzSlaveClipCmdParam(const uint8_t* data, size_t size);
void FuzzSlaveShotInfo(const uint8_t* data, size_t size);
void FuzzShotInfoResp(const uint8_t* data, size_t size);
void FuzzSlaveSeekPos(const uint8_t* data, size_t size);
void FuzzSeekInfoResp(const uint8_t* data, size_t size);
void FuzzParamULong(const uint8_t* data, size_t size);
void FuzzStrideType(const uint8_t* data, size_t size);
void FuzzShotUmid(const uint8_t* data, size_t size);
void FuzzRecInfo(const uint8_t* data, size_t size);
void FuzzBESetting(const uint8_t* data, size_t size);
void FuzzSealedRequestCmd(const uint8_t* data, size_t size);

// The simulator's network link (link_harnesses.cpp).
void FuzzWire(const uint8_t* data, size_t size);
// Its first two input bytes pick where the rest splits into control and link streams and how many
// idle connections are held.
void FuzzHandshake(const uint8_t* data, size_t size);
void FuzzHostActions(const uint8_t* data, size_t size);

}  // namespace camlink_fuzz

#endif  // CAMLINK_FUZZ_HARNESS_HARNESSES_H_
