// Video properties of the in-memory clip library: the reference count, the
// accessor CVideoGetting that forwards to its implementation, and the
// implementation that reads a clip's properties.

#include "hostsim/video_access.h"

#include <string.h>

#include <atomic>

#include "hostlib/video_getting.h"
#include "hostsim/clip_body.h"
#include "hostsim/handles.h"

namespace hostsim {
namespace {
// Raised by each constructor and lowered by each destructor, so LiveCount drops back to 0 only
// once every VideoAccess has been destroyed.
std::atomic<int> g_liveAccess{0};
}  // namespace

// The count starts at 0; the shared_ptr to the clip body keeps the clip's data alive for as long
// as this object lives.
VideoAccess::VideoAccess(std::shared_ptr<CClipBody> clip) : m_count(0), m_clip(std::move(clip)) {
  ++g_liveAccess;
}

VideoAccess::~VideoAccess() { --g_liveAccess; }

int VideoAccess::LiveCount() { return g_liveAccess.load(); }

// A plain count; the release that brings it to zero destroys the object.
int VideoAccess::GetRefCount() const { return m_count; }
void VideoAccess::AddRef() { ++m_count; }
void VideoAccess::Release() {
  // A Release on a count already at 0 neither decrements nor deletes, so an object nobody has
  // referenced stays for its creator to delete.
  if (m_count <= 0) return;
  if (--m_count == 0) delete this;
}

// An implementation stores nothing and answers 0.
int VideoAccess::SetImp(IVideoGetting*, CRefer*) { return 0; }

int VideoAccess::GetCodec(CCodec& codec) {
  // A nonzero result set for the codec query is returned unchanged, and `codec` is left untouched.
  if (int code = m_clip->ResultOf(Op::kCodec)) return code;
  codec = m_clip->Video().codec;
  return 0;
}

int VideoAccess::GetStartTimecode(CTimecode& timecode) {
  if (int code = m_clip->ResultOf(Op::kStartTimecode)) return code;
  // When only the start-timecode data query fails, the timecode is emptied through ClearData, and
  // the call still answers 0.
  if (m_clip->ResultOf(Op::kStartTimecodeData) != 0) {
    ClearData(timecode);
    return 0;
  }
  unsigned char bytes[4];
  // The clip's four start bytes are copied into a local array, and SetData's own result becomes
  // the answer.
  memcpy(bytes, m_clip->Video().startTimecode, sizeof bytes);
  return timecode.SetData(bytes);
}

int VideoAccess::GetEndTimecode(CTimecode& timecode) {
  // The end timecode is gated by the same Op::kOtherVideo result as the plain properties, not by a
  // timecode-specific result.
  if (int code = m_clip->ResultOf(Op::kOtherVideo)) return code;
  unsigned char bytes[4];
  memcpy(bytes, m_clip->Video().endTimecode, sizeof bytes);
  return timecode.SetData(bytes);
}

// Each plain getter reads its value before calling this. `out` is written only when the
// kOtherVideo result is 0; otherwise that result is returned.
int VideoAccess::ReadOther(unsigned long& out, unsigned long value) {
  if (int code = m_clip->ResultOf(Op::kOtherVideo)) return code;
  out = value;
  return 0;
}

int VideoAccess::GetFrameRateCode(unsigned long& code) {
  return ReadOther(code, m_clip->Video().frameRateCode);
}
int VideoAccess::GetWidth(unsigned long& width) { return ReadOther(width, m_clip->Video().width); }
int VideoAccess::GetHeight(unsigned long& height) {
  return ReadOther(height, m_clip->Video().height);
}
int VideoAccess::GetAspectRatio(unsigned long& aspect) {
  return ReadOther(aspect, m_clip->Video().aspectRatio);
}
int VideoAccess::GetBitRate(unsigned long& bitRate) {
  return ReadOther(bitRate, m_clip->Video().bitRate);
}
int VideoAccess::GetScanMode(unsigned long& mode) {
  return ReadOther(mode, m_clip->Video().scanMode);
}
int VideoAccess::GetChromaFormat(unsigned long& format) {
  return ReadOther(format, m_clip->Video().chromaFormat);
}
int VideoAccess::GetBitDepth(unsigned long& depth) {
  return ReadOther(depth, m_clip->Video().bitDepth);
}
int VideoAccess::GetGopLength(unsigned long& length) {
  return ReadOther(length, m_clip->Video().gopLength);
}
int VideoAccess::GetFrameCount(unsigned long& frames) {
  // The frame count comes from the clip's Duration(), not from a field of Video().
  return ReadOther(frames, m_clip->Duration());
}

}  // namespace hostsim

// CRefer: the interface of a count; implementations keep their own.

CRefer::CRefer() {}
CRefer::~CRefer() {}

// CClip hands its video properties to an accessor: a fresh implementation
// whose only reference is the one the accessor takes.
int CClip::GetVideoGetting(IVideoGetting& getter) {
  // A clip without a body answers -1 before any accessor object is created.
  const std::shared_ptr<CClipBody>& body = hostsim::BodyOf(*this);
  if (!body) return -1;
  if (int code = body->ResultOf(hostsim::Op::kVideoGetting)) return code;
  // The new object holds a count of 0 and shares ownership of the body, so the clip data outlives
  // the CClip as long as the accessor keeps it.
  hostsim::VideoAccess* access = new hostsim::VideoAccess(body);
  // The same object is passed as both the implementation and its reference count.
  int taken = getter.SetImp(access, access);
  // An accessor that took no reference leaves the object to us.
  if (access->GetRefCount() == 0) delete access;
  // Only a SetImp answer of 1 counts as success. Any other answer gives -1, and the object is
  // either deleted above or left to whatever reference the accessor took.
  return taken == 1 ? 0 : -1;
}

// CVideoGetting forwards every read to the implementation it holds.

CVideoGetting::CVideoGetting() {}
CVideoGetting::~CVideoGetting() {}

// With no implementation held, each forwarded read answers -1 and leaves its output untouched.
#define HOSTSIM_FORWARD(call) \
  IVideoGetting* imp = getImp(); \
  return imp != nullptr ? imp->call : -1

int CVideoGetting::GetCodec(CCodec& codec) { HOSTSIM_FORWARD(GetCodec(codec)); }
int CVideoGetting::GetStartTimecode(CTimecode& timecode) {
  HOSTSIM_FORWARD(GetStartTimecode(timecode));
}
int CVideoGetting::GetEndTimecode(CTimecode& timecode) {
  HOSTSIM_FORWARD(GetEndTimecode(timecode));
}
int CVideoGetting::GetFrameRateCode(unsigned long& code) { HOSTSIM_FORWARD(GetFrameRateCode(code)); }
int CVideoGetting::GetWidth(unsigned long& width) { HOSTSIM_FORWARD(GetWidth(width)); }
int CVideoGetting::GetHeight(unsigned long& height) { HOSTSIM_FORWARD(GetHeight(height)); }
int CVideoGetting::GetAspectRatio(unsigned long& aspect) { HOSTSIM_FORWARD(GetAspectRatio(aspect)); }
int CVideoGetting::GetBitRate(unsigned long& bitRate) { HOSTSIM_FORWARD(GetBitRate(bitRate)); }
int CVideoGetting::GetScanMode(unsigned long& mode) { HOSTSIM_FORWARD(GetScanMode(mode)); }
int CVideoGetting::GetChromaFormat(unsigned long& format) {
  HOSTSIM_FORWARD(GetChromaFormat(format));
}
int CVideoGetting::GetBitDepth(unsigned long& depth) { HOSTSIM_FORWARD(GetBitDepth(depth)); }
int CVideoGetting::GetGopLength(unsigned long& length) { HOSTSIM_FORWARD(GetGopLength(length)); }
int CVideoGetting::GetFrameCount(unsigned long& frames) { HOSTSIM_FORWARD(GetFrameCount(frames)); }

#undef HOSTSIM_FORWARD
