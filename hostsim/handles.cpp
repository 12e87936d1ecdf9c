// The in-memory host's way into its own value types, and the special members
// of the values whose handle is a plain copyable record.

#include "hostsim/handles.h"

#include <mutex>
#include <set>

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

// Each codec value is kept once, for the life of the process.
CCodec HandleAccess::Codec(unsigned char first, unsigned char second, uint16_t word) {
  static std::mutex mutex;
  static std::set<CCodec::Handle>* values = new std::set<CCodec::Handle>;
  CCodec codec;
  std::lock_guard<std::mutex> lock(mutex);
  codec.m_handle = &*values->insert(CCodec::Handle{first, second, word}).first;
  // cppcheck-suppress returnDanglingLifetime ; the set is never freed
  return codec;
}

unsigned long HandleAccess::Code(const CFrameRate& rate) { return rate.m_handle->code; }

}  // namespace hostsim

// CCodec: a pointer to bytes kept for the life of the process, or null for
// all zero bytes; copies share the pointer.

CCodec::CCodec() : m_handle(nullptr) {}
CCodec::CCodec(const CCodec& other) : m_handle(other.m_handle) {}
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): a value copied onto itself is unchanged
CCodec& CCodec::operator=(const CCodec& other) {
  m_handle = other.m_handle;
  return *this;
}
CCodec::~CCodec() {}
unsigned char CCodec::First() const { return m_handle != nullptr ? m_handle->first : 0; }
unsigned char CCodec::Second() const { return m_handle != nullptr ? m_handle->second : 0; }
uint16_t CCodec::Word() const { return m_handle != nullptr ? m_handle->word : 0; }

// CFrameRate and CTimecode own a record each; copies copy it.

CFrameRate::CFrameRate(const CFrameRate& other) : m_handle(new Handle(*other.m_handle)) {}
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): a value copied onto itself is unchanged
CFrameRate& CFrameRate::operator=(const CFrameRate& other) {
  *m_handle = *other.m_handle;
  return *this;
}
CFrameRate::~CFrameRate() { delete m_handle; }
unsigned char CFrameRate::GetRate() const { return m_handle->rate; }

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
