// Clips of the in-memory clip library: the clip object and the CClip values
// that refer to it.

#include "hostsim/clip_body.h"

#include <algorithm>

#include <string.h>

#include "hostsim/handle_bodies.h"
#include "hostsim/handles.h"

using hostsim::Op;

CClipBody::CClipBody(const std::string& name, unsigned long slot, unsigned long duration)
    : m_name(name), m_slot(slot), m_duration(duration) {}

CClipBody::~CClipBody() {}

// Consults the kClipFill switch first, so a failing fill returns its code and leaves clip
// untouched. shared_from_this requires this body to be owned by a std::shared_ptr.
int CClipBody::GetClip(CClip& clip) {
  if (int code = ResultOf(Op::kClipFill)) return code;
  hostsim::HandleAccess::SetBody(clip, shared_from_this());
  return 0;
}

// Uses the kHandleName switch, not kName as CClip::GetName does, so the handle's name and the
// value's name can fail independently.
int CClipBody::GetName(std::string& name) {
  if (int code = ResultOf(Op::kHandleName)) return code;
  name = m_name;
  return 0;
}

CClipBody& CClipBody::SetDuration(unsigned long duration) {
  m_duration = duration;
  return *this;
}

CClipBody& CClipBody::SetCodec(const CCodec& codec) {
  m_video.codec = codec;
  return *this;
}

CClipBody& CClipBody::SetFrameRate(unsigned long code, bool flag) {
  m_video.frameRateCode = code;
  m_video.frameRateFlag = flag;
  return *this;
}

CClipBody& CClipBody::SetStartTimecode(const unsigned char (&bytes)[4]) {
  memcpy(m_video.startTimecode, bytes, sizeof bytes);
  return *this;
}

// CClip: a value that refers to a clip object; an empty value fails every
// query and holds no handle.

CClip::CClip() : m_handle(nullptr) {}
// Starts with a null handle so that operator= sees an empty value and only allocates when other
// refers to a clip.
CClip::CClip(const CClip& other) : m_handle(nullptr) { *this = other; }
// Self-assignment is skipped. An empty-to-empty copy stays handle-free, while a non-empty target
// takes other's body even when that body is empty.
CClip& CClip::operator=(const CClip& other) {
  // Copying an empty value into an empty one makes no handle.
  if (this != &other && (m_handle != nullptr || hostsim::BodyOf(other))) {
    hostsim::HandleAccess::SetBody(*this, hostsim::BodyOf(other));
  }
  return *this;
}
CClip::~CClip() { delete m_handle; }

// An empty value answers -1 before any switch is consulted. A switched failure returns its code
// and leaves duration untouched.
int CClip::GetDuration(unsigned long& duration) {
  const std::shared_ptr<CClipBody>& body = hostsim::BodyOf(*this);
  if (!body) return -1;
  if (int code = body->ResultOf(Op::kDuration)) return code;
  duration = body->Duration();
  return 0;
}

int CClip::GetSlotNumber(unsigned long& slot) {
  const std::shared_ptr<CClipBody>& body = hostsim::BodyOf(*this);
  if (!body) return -1;
  if (int code = body->ResultOf(Op::kSlotNumber)) return code;
  slot = body->Slot();
  return 0;
}

int CClip::GetName(std::string& name) {
  const std::shared_ptr<CClipBody>& body = hostsim::BodyOf(*this);
  if (!body) return -1;
  if (int code = body->ResultOf(Op::kName)) return code;
  name = body->Name();
  return 0;
}

// Duplicates are ignored, so a shot is listed once however often it adds this clip.
void CClipBody::AddHolder(const CShotBody* shot) {
  if (std::find(m_holders.begin(), m_holders.end(), shot) == m_holders.end()) {
    m_holders.push_back(shot);
  }
}

// Erases every occurrence; a shot not listed is a no-op.
void CClipBody::RemoveHolder(const CShotBody* shot) {
  m_holders.erase(std::remove(m_holders.begin(), m_holders.end(), shot), m_holders.end());
}
