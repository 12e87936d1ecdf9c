#ifndef CLIPKIT_SEAM_CAMLINK_HOST_REFER_H_
#define CLIPKIT_SEAM_CAMLINK_HOST_REFER_H_

// clipkit's reference count takes a reference with Hold() and drops one with
// Let(). Read through <camlink/referer.h>, by libcamlink and by clipkit's own
// CVideoGetting, with CRefer declared but not yet defined: the operations are
// templates, resolved where CReferer uses them.

template <>
struct CReferCount<CRefer> {
  template <class Ref>
  static void AddRef(Ref& ref) {
    ref.Hold();
  }
  template <class Ref>
  static void Release(Ref& ref) {
    ref.Let();
  }
};

#endif  // CLIPKIT_SEAM_CAMLINK_HOST_REFER_H_
