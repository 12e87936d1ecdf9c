// Codec constants, frame rates and scan lines of the in-memory clip library.
//
// Codec constants (first byte, second byte, word). In the two intra-frame
// families a first byte of 3, a second byte of 0 or a word of 0 stands for any
// value:
//   LUMEN25      0x11, 0x19, 0x0025
//   LUMEN50      0x11, 0x32, 0x0050
//   LUMENHD      0x12, 0x64, 0x0100
//   CONSUMER_DV  0x21, 0x19, 0x0001
//   HQI_1080     0x31, any,  any      (second byte 100 or 50 in use)
//   HQI_720      any,  any,  0x0720   (second byte 100 or 50 in use)

#include "hostlib/video.h"
#include "hostsim/handle_bodies.h"
#include "hostsim/handles.h"
#include "hostsim/video_formats.h"

const CCodec CCodec::LUMEN25 = hostsim::MakeCodec(0x11, 0x19, 0x0025);
const CCodec CCodec::LUMEN50 = hostsim::MakeCodec(0x11, 0x32, 0x0050);
const CCodec CCodec::LUMENHD = hostsim::MakeCodec(0x12, 0x64, 0x0100);
const CCodec CCodec::CONSUMER_DV = hostsim::MakeCodec(0x21, 0x19, 0x0001);
const CCodec CCodec::HQI_1080 = hostsim::MakeCodec(0x31, 0x00, 0x0000);
const CCodec CCodec::HQI_720 = hostsim::MakeCodec(0x03, 0x00, 0x0720);

CFrameRate::CFrameRate(unsigned long code)
    : m_rate(hostsim::NominalRate(code)), m_handle(new Handle()) {
  m_handle->code = code;
}

unsigned long GetScanLine(const CCodec&, const CFrameRate& rate) {
  return hostsim::ScanLines(hostsim::HandleAccess::Code(rate));
}
