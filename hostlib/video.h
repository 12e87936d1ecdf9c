#ifndef HOSTLIB_VIDEO_H_
#define HOSTLIB_VIDEO_H_

// Video properties of the host's clip library: reference counting, the
// video-property accessor, timecodes, frame rates and codecs.

#include <stdint.h>

#include <string>

#include "hostlib/host_api.h"

class CCodec;
class CTimecode;

// A reference count that keeps an implementation object alive.
class HOSTLIB_API CRefer {
 public:
  CRefer();
  virtual ~CRefer();
  virtual int GetRefCount() const;
  virtual void AddRef();
  virtual void Release();  // the last release destroys what the count keeps

 protected:
  // Called once when the count drops to zero.
  virtual void OnLastRelease();

 private:
  int m_count;
};

// Video properties of one clip. The first operation takes the implementation
// and its reference; the others read properties, 0 on success.
class HOSTLIB_API IVideoGetting {
 public:
  virtual ~IVideoGetting() {}
  virtual int SetImp(IVideoGetting* imp, CRefer* ref) = 0;
  virtual int GetCodec(CCodec& codec) = 0;
  virtual int GetStartTimecode(CTimecode& timecode) = 0;
  virtual int GetEndTimecode(CTimecode& timecode) = 0;
  virtual int GetFrameRateCode(unsigned long& code) = 0;
  virtual int GetWidth(unsigned long& width) = 0;
  virtual int GetHeight(unsigned long& height) = 0;
  virtual int GetAspectRatio(unsigned long& aspect) = 0;
  virtual int GetBitRate(unsigned long& bitRate) = 0;
  virtual int GetScanMode(unsigned long& mode) = 0;
  virtual int GetChromaFormat(unsigned long& format) = 0;
  virtual int GetBitDepth(unsigned long& depth) = 0;
  virtual int GetGopLength(unsigned long& length) = 0;
  virtual int GetFrameCount(unsigned long& frames) = 0;
};

// A codec: a first byte, a second byte and a 16-bit word.
class HOSTLIB_API CCodec {
 public:
  constexpr CCodec() : m_first(0), m_second(0), m_word(0) {}
  constexpr CCodec(unsigned char first, unsigned char second, uint16_t word)
      : m_first(first), m_second(second), m_word(word) {}

  unsigned char First() const { return m_first; }
  unsigned char Second() const { return m_second; }
  uint16_t Word() const { return m_word; }
  bool operator==(const CCodec& other) const {
    return m_first == other.m_first && m_second == other.m_second && m_word == other.m_word;
  }
  bool operator!=(const CCodec& other) const { return !(*this == other); }

  static const CCodec LUMEN25;
  static const CCodec LUMEN50;
  static const CCodec LUMENHD;
  static const CCodec CONSUMER_DV;
  static const CCodec HQI_720;   // first byte 3, second byte 0 or word 0: any value
  static const CCodec HQI_1080;

 private:
  unsigned char m_first;
  unsigned char m_second;
  uint16_t m_word;
};

// A frame rate built from a frame-rate code; its first byte is the
// whole-number rate.
class HOSTLIB_API CFrameRate {
 public:
  explicit CFrameRate(unsigned long code);
  unsigned char GetRate() const { return m_rate; }
  unsigned long GetCode() const { return m_code; }

 private:
  unsigned char m_rate;
  unsigned long m_code;
};

// Scan-line count of a codec at a frame rate.
HOSTLIB_API unsigned long GetScanLine(const CCodec& codec, const CFrameRate& rate);

// An SMPTE timecode: four data bytes in a video standard.
class HOSTLIB_API CTimecode {
 public:
  CTimecode();

  int SetData(unsigned char* data);           // four bytes
  int GetData(unsigned char* data) const;     // four bytes
  int SetVideoStd(unsigned long standard);
  unsigned long GetVideoStd() const { return m_videoStd; }
  int Increment(long frames);                 // negative counts too; wraps at midnight
  int GetTotalFrame(unsigned long* frames) const;  // frames since 00:00:00:00
  bool GetDropFlag();
  int SetString(const std::string& text);     // "hh:mm:ss:ff", "." before ff for drop frame
  int GetString(std::string& text, bool withStandard) const;

  // Clip-library side: the timecode holds no data (a clip without a readable
  // start timecode) until SetData or SetString gives it some; reading its
  // data, count or text and stepping it fail meanwhile.
  void ClearData();

 private:
  unsigned char m_data[4];
  unsigned long m_videoStd;
  bool m_hasData;
};

#endif  // HOSTLIB_VIDEO_H_
