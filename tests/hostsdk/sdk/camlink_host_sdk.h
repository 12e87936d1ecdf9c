#ifndef TESTSDK_CAMLINK_HOST_SDK_H_
#define TESTSDK_CAMLINK_HOST_SDK_H_

// A second host SDK, written apart from the in-repo stand-in, that libcamlink
// is built against through its seam. Its value types are laid out unlike the
// stand-in's on purpose: concrete members instead of one handle, other sizes,
// other orders of virtual operations, and operations the library never calls
// left out. Every value carries a guard word at each end that its own
// operations check, so a library that built these values with another
// layout's size would be caught at once.
//
// Two more variants of it are built from this header (the build defines
// TESTSDK_LETTER or TESTSDK_RENAMED, and so do the seam headers in
// ../letter and ../renamed):
//   - letter: a codec is exactly four bytes and a frame rate has the rate in
//     its first byte, neither with an accessor; the logger's GetInstance is
//     defined inline here (building a second logger aborts); the empty
//     destructors of ICondition, ICompare and IVideoGetting are not defined
//     by this SDK.
//   - renamed: every operation a caller reaches by what it does (the list
//     walk, the clip handle's fill and name, the shot's 3D pair and its
//     queries, finding a shot or clip, the search and its condition and
//     order) carries another name than the in-repo stand-in's.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "camlink/referer.h"

#if defined(TESTSDK_RENAMED)
#define TESTSDK_NAME(standin, own) own
#else
#define TESTSDK_NAME(standin, own) standin
#endif

namespace testsdk {

const uint32_t kGuard = 0x5AFE5AFEu;
class ClipRecord;
class ShotRecord;

// Aborts the host program when a value's guard words are not intact.
void CheckGuards(uint32_t head, uint32_t tail, const char* what);

}  // namespace testsdk

class CClip;
class CCodec;
class CTimecode;
class IVideoGetting;

// The host's logger: keeps every line with its level.
class COutputLog {
 public:
#if defined(TESTSDK_LETTER)
  // One logger for the process; a second one aborts it.
  static COutputLog* GetInstance() {
    static COutputLog* log = new COutputLog();
    return log;
  }
#else
  static COutputLog* GetInstance();
#endif
  void Error(const char* text, long line, const char* message);
  void Warn(const char* text, long line, const char* message);
  void Info(const char* text, long line, const char* message);
  void Trace(const char* text, long line, const char* message);

  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  COutputLog();
  std::vector<std::string> m_lines;
};

class IClip {
 public:
  virtual int TESTSDK_NAME(GetName, Title)(std::string& name) = 0;
  virtual int TESTSDK_NAME(GetClip, FillClip)(CClip& clip) = 0;

 protected:
  virtual ~IClip();
};

class CClip {
 public:
  CClip();
  CClip(const CClip& other);
  CClip& operator=(const CClip& other);
  ~CClip();

  int GetName(std::string& name);
  int GetSlotNumber(unsigned long& slot);
  int GetDuration(unsigned long& duration);
  int GetVideoGetting(IVideoGetting& getter);

  void Set(testsdk::ClipRecord* record);

 private:
  uint32_t m_head;
  char m_label[20];
  testsdk::ClipRecord* m_record;
  double m_spare[3];
  uint32_t m_tail;
};

namespace q7_middle_clip_manager {

class CClipIterator {
 public:
  CClipIterator();
  CClipIterator(const CClipIterator& other);
  CClipIterator& operator=(const CClipIterator& other);
  ~CClipIterator();

  void TESTSDK_NAME(Reverse, TurnRound)();
  bool TESTSDK_NAME(IsEmpty, HoldsNone)() const;
  IClip* TESTSDK_NAME(Current, Here)() const;
  bool TESTSDK_NAME(IsEnd, PastLast)() const;
  void TESTSDK_NAME(Next, Step)();
  void TESTSDK_NAME(First, Rewind)();

  void Assign(const std::vector<IClip*>& clips);

 private:
  uint32_t m_head;
  unsigned short m_position;
  std::vector<IClip*> m_clips;
  char m_spare[13];
  uint32_t m_tail;
};

class ICondition {
 public:
  virtual ~ICondition();
  virtual bool TESTSDK_NAME(IsMatch, Accepts)(IClip& clip) = 0;
};

class ICompare {
 public:
  virtual ~ICompare();
  virtual bool TESTSDK_NAME(Compare, Precedes)(IClip& a, IClip& b) = 0;
};

class CClipCompare {
 public:
  static bool IsLessThan(IClip& a, IClip& b);
};

class CRoot {
 public:
  virtual ~CRoot();
  virtual int TESTSDK_NAME(Search, FirstWhere)(CClip& clip, ICondition& condition,
                                               ICompare& order) = 0;
  virtual int TESTSDK_NAME(FindClip, ClipNamed)(const std::string& name, CClip& clip) = 0;
};

}  // namespace q7_middle_clip_manager

class CClipUtil {
 public:
  explicit CClipUtil(IClip* clip);
  ~CClipUtil();
  CClipUtil(const CClipUtil&) = delete;
  CClipUtil& operator=(const CClipUtil&) = delete;

  int GetFrameRate(unsigned long& code, bool& flag);

 private:
  uint32_t m_head;
  long m_spare[5];
  IClip* m_clip;
  uint32_t m_tail;
};

class I3DPair {
 public:
  virtual bool TESTSDK_NAME(CanSalvage, Salvageable)() = 0;
  virtual bool TESTSDK_NAME(IsPlayable3D, Plays3D)() = 0;
  virtual bool TESTSDK_NAME(IsValidVersion, VersionOk)() = 0;
  virtual bool TESTSDK_NAME(IsError, Failed)() = 0;
  virtual bool TESTSDK_NAME(IsConcludedOneSide, OneSided)() = 0;
  virtual bool TESTSDK_NAME(IsPairComplete, Complete)() = 0;
  virtual bool TESTSDK_NAME(IsLRCorrect, SidesRight)() = 0;
  virtual int TESTSDK_NAME(GetRightClipList, RightEye)(
      q7_middle_clip_manager::CClipIterator& clips) = 0;

 protected:
  virtual ~I3DPair();
};

class CShot {
 public:
  CShot();
  CShot(const CShot& other);
  CShot& operator=(const CShot& other);
  virtual ~CShot();
  virtual I3DPair* TESTSDK_NAME(Get3DPair, Pairing)() const;
  virtual int GetClipList(q7_middle_clip_manager::CClipIterator& clips) const;

  void Set(testsdk::ShotRecord* record);

 private:
  uint32_t m_head;
  testsdk::ShotRecord* m_record;
  char m_spare[37];
  uint32_t m_tail;
};

class CShotManager {
 public:
  virtual ~CShotManager();
  virtual int TESTSDK_NAME(GetShot, ShotHolding)(CShot& shot, CClip& clip) = 0;
};

class CRefer {
 public:
  virtual ~CRefer();
  virtual void AddRef() = 0;
  virtual void Release() = 0;
};

class IVideoGetting {
 public:
  virtual int SetImp(IVideoGetting* imp, CRefer* ref) = 0;
  virtual int GetStartTimecode(CTimecode& timecode) = 0;
  virtual int GetCodec(CCodec& codec) = 0;
  virtual ~IVideoGetting();
};

class CVideoGetting : public CReferer<IVideoGetting> {
 public:
  CVideoGetting();
  ~CVideoGetting() override;
  int GetStartTimecode(CTimecode& timecode) override;
  int GetCodec(CCodec& codec) override;

 private:
  uint32_t m_head;
  char m_spare[9];
  uint32_t m_tail;
};

class CCodec {
 public:
  CCodec();
  CCodec(unsigned char first, unsigned char second, uint16_t word);
  CCodec(const CCodec& other);
  CCodec& operator=(const CCodec& other);
  ~CCodec();

#if !defined(TESTSDK_LETTER)
  uint16_t Word() const;
  unsigned char Second() const;
  unsigned char First() const;
#endif

  static const CCodec LUMEN25;
  static const CCodec LUMEN50;
  static const CCodec LUMENHD;
  static const CCodec CONSUMER_DV;
  static const CCodec HQI_720;
  static const CCodec HQI_1080;

 private:
#if defined(TESTSDK_LETTER)
  unsigned char m_first;
  unsigned char m_second;
  uint16_t m_word;
#else
  uint32_t m_head;
  uint16_t m_word;
  char m_spare[7];
  unsigned char m_second;
  unsigned char m_first;
  uint32_t m_tail;
#endif
};

class CFrameRate {
 public:
  explicit CFrameRate(unsigned long code);
  CFrameRate(const CFrameRate& other);
  CFrameRate& operator=(const CFrameRate& other);
  ~CFrameRate();

#if !defined(TESTSDK_LETTER)
  unsigned char GetRate() const;
#endif
  unsigned long Code() const;

 private:
#if defined(TESTSDK_LETTER)
  unsigned char m_rate;
  unsigned long m_code;
  uint32_t m_tail;
#else
  uint32_t m_head;
  unsigned long m_code;
  short m_spare[5];
  unsigned char m_rate;
  uint32_t m_tail;
#endif
};

unsigned long GetScanLine(const CCodec& codec, const CFrameRate& rate);

// Timecodes at 30 frames a second without dropped frames, the only standard
// this SDK knows; SetVideoStd keeps the code it is given.
class CTimecode {
 public:
  CTimecode();
  CTimecode(const CTimecode& other);
  CTimecode& operator=(const CTimecode& other);
  ~CTimecode();

  int GetString(std::string& text, bool withStandard) const;
  int SetString(const std::string& text);
  bool GetDropFlag();
  int GetTotalFrame(unsigned long* frames) const;
  int Increment(long frames);
  int SetVideoStd(unsigned long standard);
  int GetData(unsigned char* data) const;
  int SetData(unsigned char* data);

 private:
  uint32_t m_head;
  unsigned long m_standard;
  long long m_frames;
  bool m_valid;
  uint32_t m_tail;
};

#endif  // TESTSDK_CAMLINK_HOST_SDK_H_
