#ifndef TESTSDK_CAMLINK_HOST_ADAPTERS_H_
#define TESTSDK_CAMLINK_HOST_ADAPTERS_H_

// This SDK's codec and frame rate keep guard words around their bytes, so
// libcamlink reads them through their accessors rather than as laid out.

#include <stdint.h>

#define CAMLINK_HOST_ADAPTS_CODEC
#define CAMLINK_HOST_ADAPTS_FRAME_RATE

namespace camlink {
namespace host {

inline unsigned char CodecFirst(const CCodec& codec) { return codec.First(); }
inline unsigned char CodecSecond(const CCodec& codec) { return codec.Second(); }
inline uint16_t CodecWord(const CCodec& codec) { return codec.Word(); }
inline unsigned char FrameRateWhole(const CFrameRate& rate) { return rate.GetRate(); }

}  // namespace host
}  // namespace camlink

#endif  // TESTSDK_CAMLINK_HOST_ADAPTERS_H_
