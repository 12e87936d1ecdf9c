// Clips of the in-memory clip library: the clip object and the CClip values
// that refer to it.

#include "hostsim/clip_body.h"

#include <algorithm>

#include <string.h>

using hostsim::Op;

CClipBody::CClipBody(const std::string& name, unsigned long slot, unsigned long duration)
    : m_name(name), m_slot(slot), m_duration(duration) {}

CClipBody::~CClipBody() {}

int CClipBody::GetClip(CClip& clip) {
  if (int code = ResultOf(Op::kClipFill)) return code;
  clip.SetBody(shared_from_this());
  return 0;
}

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

// CClip: a value that refers to a clip object; an empty value fails every query.

CClip::CClip() {}
CClip::CClip(const CClip& other) : m_body(other.m_body) {}
CClip& CClip::operator=(const CClip& other) {
  m_body = other.m_body;
  return *this;
}
CClip::~CClip() {}

void CClip::SetBody(std::shared_ptr<CClipBody> body) { m_body = std::move(body); }

int CClip::GetDuration(unsigned long& duration) {
  if (!m_body) return -1;
  if (int code = m_body->ResultOf(Op::kDuration)) return code;
  duration = m_body->Duration();
  return 0;
}

int CClip::GetSlotNumber(unsigned long& slot) {
  if (!m_body) return -1;
  if (int code = m_body->ResultOf(Op::kSlotNumber)) return code;
  slot = m_body->Slot();
  return 0;
}

int CClip::GetName(std::string& name) {
  if (!m_body) return -1;
  if (int code = m_body->ResultOf(Op::kName)) return code;
  name = m_body->Name();
  return 0;
}

void CClipBody::AddHolder(const CShotBody* shot) {
  if (std::find(m_holders.begin(), m_holders.end(), shot) == m_holders.end()) {
    m_holders.push_back(shot);
  }
}

void CClipBody::RemoveHolder(const CShotBody* shot) {
  m_holders.erase(std::remove(m_holders.begin(), m_holders.end(), shot), m_holders.end());
}
