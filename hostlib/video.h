#ifndef HOSTLIB_VIDEO_H_
#define HOSTLIB_VIDEO_H_

/// @file
/// Video properties of the host's clip library: reference counting, the
/// video-property accessor interface, codecs, frame rates and timecodes.
/// Value types hold one opaque handle; the host defines what it points to and
/// every special member.

#include <stdint.h>

#include <string>

#include "hostlib/host_api.h"

class CCodec;
class CTimecode;

/// A reference count that keeps an implementation object alive. The host's
/// implementations derive from it and count.
class HOSTLIB_API CRefer {
 public:
  /// Implementations may be destroyed through this interface.
  virtual ~CRefer();
  /// The number of references held.
  virtual int GetRefCount() const = 0;
  /// Takes one reference.
  virtual void AddRef() = 0;
  /// Drops one reference; the last one destroys what the count keeps.
  virtual void Release() = 0;

 protected:
  /// Only implementations are built.
  CRefer();
};

/// Video properties of one clip. The first operation hands over the
/// implementation and its reference; the others read properties.
class HOSTLIB_API IVideoGetting {
 public:
  /// Accessors may be destroyed through this interface; defined (empty) by
  /// libcamlink.
  virtual ~IVideoGetting();
  /// Takes @p imp and a reference to @p ref. @return 1 when taken.
  virtual int SetImp(IVideoGetting* imp, CRefer* ref) = 0;
  /// The clip's codec. @return 0 on success.
  virtual int GetCodec(CCodec& codec) = 0;
  /// The timecode of the clip's first frame. @return 0 on success.
  virtual int GetStartTimecode(CTimecode& timecode) = 0;
  /// The timecode of the clip's last frame. @return 0 on success.
  virtual int GetEndTimecode(CTimecode& timecode) = 0;
  /// The clip's frame-rate code. @return 0 on success.
  virtual int GetFrameRateCode(unsigned long& code) = 0;
  /// Picture width in pixels. @return 0 on success.
  virtual int GetWidth(unsigned long& width) = 0;
  /// Picture height in lines. @return 0 on success.
  virtual int GetHeight(unsigned long& height) = 0;
  /// Aspect-ratio code. @return 0 on success.
  virtual int GetAspectRatio(unsigned long& aspect) = 0;
  /// Bit rate. @return 0 on success.
  virtual int GetBitRate(unsigned long& bitRate) = 0;
  /// Scan-mode code. @return 0 on success.
  virtual int GetScanMode(unsigned long& mode) = 0;
  /// Chroma-format code. @return 0 on success.
  virtual int GetChromaFormat(unsigned long& format) = 0;
  /// Bits per sample. @return 0 on success.
  virtual int GetBitDepth(unsigned long& depth) = 0;
  /// Length of a group of pictures. @return 0 on success.
  virtual int GetGopLength(unsigned long& length) = 0;
  /// Number of frames. @return 0 on success.
  virtual int GetFrameCount(unsigned long& frames) = 0;
};

/// A codec: four bytes, a first byte, a second byte and a 16-bit word (in the
/// machine's byte order), which libcamlink reads as they lie in memory.
class HOSTLIB_API CCodec {
 public:
  /// The codec of all zero bytes.
  CCodec();
  /// The same codec as @p other.
  CCodec(const CCodec& other);
  /// Becomes the codec @p other is.
  CCodec& operator=(const CCodec& other);
  /// Frees the value.
  ~CCodec();

  /// The codec's first byte (for the host's own use).
  unsigned char First() const;
  /// The codec's second byte (for the host's own use).
  unsigned char Second() const;
  /// The codec's 16-bit word (for the host's own use).
  uint16_t Word() const;

  /// The 25 Mbps standard-definition codec.
  static const CCodec LUMEN25;
  /// The 50 Mbps standard-definition codec.
  static const CCodec LUMEN50;
  /// The high-definition codec.
  static const CCodec LUMENHD;
  /// The consumer digital-video codec.
  static const CCodec CONSUMER_DV;
  /// The 720-line intra-frame family: a first byte of 3, a second byte of 0
  /// or a word of 0 stands for any value.
  static const CCodec HQI_720;
  /// The 1080-line intra-frame family, with the same wildcards as HQI_720.
  static const CCodec HQI_1080;

 private:
  /// The in-memory host makes codecs from their bytes; the contract does not.
  friend struct hostsim::HandleAccess;
  /// The first byte.
  unsigned char m_first;
  /// The second byte.
  unsigned char m_second;
  /// The 16-bit word.
  uint16_t m_word;
};

/// A frame rate built from a frame-rate code; its first byte is the
/// whole-number rate.
class HOSTLIB_API CFrameRate {
 public:
  /// The frame rate a frame-rate code names.
  explicit CFrameRate(unsigned long code);
  /// The same frame rate as @p other.
  CFrameRate(const CFrameRate& other);
  /// Becomes the frame rate @p other is.
  CFrameRate& operator=(const CFrameRate& other);
  /// Frees the value.
  ~CFrameRate();

  /// The whole-number rate (for the host's own use).
  unsigned char GetRate() const;

 private:
  /// The in-memory host reaches its own handles; the contract does not.
  friend struct hostsim::HandleAccess;
  /// What the host keeps behind the value; defined by the host alone.
  class Handle;
  /// The whole-number rate, the value's first byte, which libcamlink reads.
  unsigned char m_rate;
  /// The host's frame-rate value.
  Handle* m_handle;
};

/// Scan-line count of @p codec at @p rate.
HOSTLIB_API unsigned long GetScanLine(const CCodec& codec, const CFrameRate& rate);

/// An SMPTE timecode: four data bytes in a video standard.
class HOSTLIB_API CTimecode {
 public:
  /// Midnight in the clip library's default standard.
  CTimecode();
  /// The same timecode as @p other.
  CTimecode(const CTimecode& other);
  /// Becomes the timecode @p other is.
  CTimecode& operator=(const CTimecode& other);
  /// Frees the value.
  ~CTimecode();

  /// Sets the position from four data bytes. @return 0 on success.
  int SetData(unsigned char* data);
  /// Writes the position as four data bytes. @return 0 on success.
  int GetData(unsigned char* data) const;
  /// Changes the video standard. @return 0 on success.
  int SetVideoStd(unsigned long standard);
  /// Steps by @p frames, negative counts too, wrapping at midnight.
  /// @return 0 on success.
  int Increment(long frames);
  /// Frames since 00:00:00:00. @return 0 on success.
  int GetTotalFrame(unsigned long* frames) const;
  /// True when the standard drops frames.
  bool GetDropFlag();
  /// Sets the position from "hh:mm:ss:ff" ("." before ff for drop frame).
  /// @return 0 on success.
  int SetString(const std::string& text);
  /// The position as text, with the standard when @p withStandard.
  /// @return 0 on success.
  int GetString(std::string& text, bool withStandard) const;

 private:
  /// The in-memory host reaches its own handles; the contract does not.
  friend struct hostsim::HandleAccess;
  /// What the host keeps behind the value; defined by the host alone.
  class Handle;
  /// The host's timecode value; null for midnight in the default standard.
  Handle* m_handle;
};

#endif  // HOSTLIB_VIDEO_H_
