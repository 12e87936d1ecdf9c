#ifndef CLIPKIT_CLIPKIT_H_
#define CLIPKIT_CLIPKIT_H_

// A third host SDK, written from the clip library's interface alone and
// taking every freedom it leaves: every call answers int, yes/no questions
// and counts included; the logger takes its line as an int and keeps its one
// instance in an inline function; a clip list is walked and counted, never
// turned round or refilled, and is not copied; the reference count adds and
// drops references under names of its own; the 3D pair class lives in a
// namespace of its own under a name of its own. The in-repo seam in the
// directory above adapts it; this header stays as it is.

#include <stdint.h>

#include <string>
#include <vector>

#include "camlink/referer.h"

namespace clipkit {
class ClipRecord;
class ShotRecord;
}  // namespace clipkit

class CClip;
class CCodec;
class CTimecode;
class IVideoGetting;

// The host's logger: one per process, made on first use; keeps every line
// with its level and every line number it was given.
class COutputLog {
 public:
  static COutputLog* GetInstance() {
    static COutputLog log;
    return &log;
  }
  int Error(const char* text, int line, const char* message);
  int Warn(const char* text, int line, const char* message);
  int Info(const char* text, int line, const char* message);
  int Trace(const char* text, int line, const char* message);

  const std::vector<std::string>& Lines() const { return m_lines; }
  const std::vector<int>& LineNumbers() const { return m_numbers; }

 private:
  COutputLog();
  COutputLog(const COutputLog&) = delete;
  COutputLog& operator=(const COutputLog&) = delete;
  int Keep(const char* level, int line, const char* message);

  std::vector<std::string> m_lines;
  std::vector<int> m_numbers;
};

class IClip {
 public:
  virtual int GetClip(CClip& clip) = 0;
  virtual int GetName(std::string& name) = 0;

 protected:
  virtual ~IClip();
};

class CClip {
 public:
  CClip();
  ~CClip();
  CClip(const CClip&) = delete;
  CClip& operator=(const CClip&) = delete;

  int GetDuration(unsigned long& duration);
  int GetSlotNumber(unsigned long& slot);
  int GetName(std::string& name);
  int GetVideoGetting(IVideoGetting& getter);

 private:
  friend class clipkit::ClipRecord;
  clipkit::ClipRecord* m_record;
};

namespace stereo {
class StereoPairing;
}  // namespace stereo

class CShot;

namespace q7_middle_clip_manager {

// A list of clips: filled once by the clip library, then walked first to
// last and counted.
class CClipIterator {
 public:
  CClipIterator();
  ~CClipIterator();
  CClipIterator(const CClipIterator&) = delete;
  CClipIterator& operator=(const CClipIterator&) = delete;

  int First();
  int Next();
  int IsEnd() const;
  IClip* Current() const;
  int IsEmpty() const;
  int Count() const;

 private:
  friend class ::CShot;
  friend class stereo::StereoPairing;
  int Take(const std::vector<IClip*>& clips);

  std::vector<IClip*> m_clips;
  size_t m_at;
};

class ICondition {
 public:
  virtual int IsMatch(IClip& clip) = 0;
  virtual ~ICondition();
};

class ICompare {
 public:
  virtual int Compare(IClip& a, IClip& b) = 0;
  virtual ~ICompare();
};

class CClipCompare {
 public:
  static int IsLessThan(IClip& a, IClip& b);
};

class CRoot {
 public:
  virtual int FindClip(const std::string& name, CClip& clip) = 0;
  virtual int Search(CClip& clip, ICondition& condition, ICompare& order) = 0;
  virtual ~CRoot();
};

}  // namespace q7_middle_clip_manager

class CClipUtil {
 public:
  explicit CClipUtil(IClip* clip);
  ~CClipUtil();
  int GetFrameRate(unsigned long& code, bool& flag);

 private:
  IClip* m_clip;
};

namespace stereo {

// The 3D pair object of a shot.
class StereoPairing {
 public:
  virtual int GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) = 0;
  virtual int GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) = 0;
  virtual int IsLRCorrect() = 0;
  virtual int IsPairComplete() = 0;
  virtual int IsConcludedOneSide() = 0;
  virtual int IsError() = 0;
  virtual int IsValidVersion() = 0;
  virtual int IsPlayable3D() = 0;
  virtual int CanSalvage() = 0;

 protected:
  virtual ~StereoPairing();
  int Fill(q7_middle_clip_manager::CClipIterator& clips, const std::vector<IClip*>& from);
};

}  // namespace stereo

class CShot {
 public:
  CShot();
  CShot(const CShot& other);
  CShot& operator=(const CShot& other);
  virtual ~CShot();
  virtual int GetClipList(q7_middle_clip_manager::CClipIterator& clips) const;
  virtual stereo::StereoPairing* Get3DPair() const;

  void Set(clipkit::ShotRecord* record);

 private:
  clipkit::ShotRecord* m_record;
};

class CShotManager {
 public:
  virtual int GetShot(CShot& shot, CClip& clip) = 0;
  virtual ~CShotManager();
};

// The reference count: its third virtual operation takes a reference, its
// fourth drops one.
class CRefer {
 public:
  virtual ~CRefer();
  virtual int Hold() = 0;
  virtual int Let() = 0;
};

class IVideoGetting {
 public:
  virtual int SetImp(IVideoGetting* imp, CRefer* ref) = 0;
  virtual int GetCodec(CCodec& codec) = 0;
  virtual int GetStartTimecode(CTimecode& timecode) = 0;
  virtual ~IVideoGetting();
};

class CVideoGetting : public CReferer<IVideoGetting> {
 public:
  CVideoGetting();
  ~CVideoGetting() override;
  int GetCodec(CCodec& codec) override;
  int GetStartTimecode(CTimecode& timecode) override;
};

// Four bytes: first byte, second byte, 16-bit word.
class CCodec {
 public:
  CCodec();
  CCodec(unsigned char first, unsigned char second, uint16_t word);

  static const CCodec LUMEN25;
  static const CCodec LUMEN50;
  static const CCodec LUMENHD;
  static const CCodec CONSUMER_DV;
  static const CCodec HQI_720;
  static const CCodec HQI_1080;

 private:
  unsigned char m_first;
  unsigned char m_second;
  uint16_t m_word;
};

// The whole-number rate in the first byte, then the code it came from.
class CFrameRate {
 public:
  explicit CFrameRate(unsigned long code);
  ~CFrameRate();
  unsigned long Code() const { return m_code; }

 private:
  unsigned char m_rate;
  unsigned long m_code;
};

int GetScanLine(const CCodec& codec, const CFrameRate& rate);

// Timecodes at 30 frames a second without dropped frames.
class CTimecode {
 public:
  CTimecode();
  ~CTimecode();

  int SetData(unsigned char* data);
  int GetData(unsigned char* data) const;
  int SetVideoStd(unsigned long standard);
  int Increment(long frames);
  int GetTotalFrame(unsigned long* frames) const;
  int GetDropFlag();
  int SetString(const std::string& text);
  int GetString(std::string& text, bool withStandard) const;

 private:
  unsigned long m_standard;
  long long m_frames;
  int m_valid;
};

#endif  // CLIPKIT_CLIPKIT_H_
