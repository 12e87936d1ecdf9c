// The in-memory host's way into its own value types, and the special members
// of the values whose handle is a plain copyable record.

#include "hostsim/handles.h"

#include "hostsim/handle_bodies.h"

namespace hostsim {
namespace {

const std::shared_ptr<CClipBody>& NoClip() {
  static const std::shared_ptr<CClipBody> none;
  return none;
}

const std::shared_ptr<CShotBody>& NoShot() {
  static const std::shared_ptr<CShotBody> none;
  return none;
}

}  // namespace

const std::shared_ptr<CClipBody>& HandleAccess::Body(const CClip& clip) {
  return clip.m_handle != nullptr ? clip.m_handle->body : NoClip();
}

void HandleAccess::SetBody(CClip& clip, std::shared_ptr<CClipBody> body) {
  if (clip.m_handle == nullptr) clip.m_handle = new CClip::Handle();
  clip.m_handle->body = std::move(body);
}

const std::shared_ptr<CShotBody>& HandleAccess::Body(const CShot& shot) {
  return shot.m_handle != nullptr ? shot.m_handle->body : NoShot();
}

void HandleAccess::SetBody(CShot& shot, std::shared_ptr<CShotBody> body) {
  if (shot.m_handle == nullptr) shot.m_handle = new CShot::Handle();
  shot.m_handle->body = std::move(body);
}

void HandleAccess::Fill(q7_middle_clip_manager::CClipIterator& list,
                        const std::vector<IClip*>& clips) {
  list.m_handle->clips = clips;
  list.m_handle->pos = 0;
}

void HandleAccess::ClearData(CTimecode& timecode) {
  for (unsigned char& byte : timecode.m_handle->data) byte = 0;
  timecode.m_handle->hasData = false;
}

unsigned long HandleAccess::VideoStd(const CTimecode& timecode) {
  return timecode.m_handle->videoStd;
}

CCodec HandleAccess::Codec(unsigned char first, unsigned char second, uint16_t word) {
  CCodec codec;
  codec.m_first = first;
  codec.m_second = second;
  codec.m_word = word;
  return codec;
}

unsigned long HandleAccess::Code(const CFrameRate& rate) { return rate.m_handle->code; }

}  // namespace hostsim

// CCodec: its four bytes; copies copy them.

CCodec::CCodec() : m_first(0), m_second(0), m_word(0) {}
CCodec::CCodec(const CCodec& other) = default;
CCodec& CCodec::operator=(const CCodec& other) = default;
CCodec::~CCodec() {}
unsigned char CCodec::First() const { return m_first; }
unsigned char CCodec::Second() const { return m_second; }
uint16_t CCodec::Word() const { return m_word; }

// CFrameRate and CTimecode own a record each; copies copy it.

CFrameRate::CFrameRate(const CFrameRate& other)
    : m_rate(other.m_rate), m_handle(new Handle(*other.m_handle)) {}
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): a value copied onto itself is unchanged
CFrameRate& CFrameRate::operator=(const CFrameRate& other) {
  m_rate = other.m_rate;
  *m_handle = *other.m_handle;
  return *this;
}
CFrameRate::~CFrameRate() { delete m_handle; }
unsigned char CFrameRate::GetRate() const { return m_rate; }

CTimecode::CTimecode(const CTimecode& other) : m_handle(new Handle(*other.m_handle)) {}
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): a value copied onto itself is unchanged
CTimecode& CTimecode::operator=(const CTimecode& other) {
  *m_handle = *other.m_handle;
  return *this;
}
CTimecode::~CTimecode() { delete m_handle; }

// CClipUtil keeps the clip handle it reads.

CClipUtil::CClipUtil(IClip* clip) : m_handle(new Handle()) { m_handle->clip = clip; }
CClipUtil::~CClipUtil() { delete m_handle; }
