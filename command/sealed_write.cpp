#include "command/sealed_write.h"

#include "link/log.h"

namespace camlink {

bool WriteSealed(FileWriter& writer, const std::string& content, SealedFile file,
                 const char* function, size_t* size) {
  SentSequence sent;
  std::string sealed = Sealed(content, file, &sent);
  if (size != nullptr) *size = sealed.size();
  bool ok = writer.Write(sealed);
  // Noted before the lock goes: the answer cannot come back before that.
  uint64_t before = ok ? NoteSentSequence(sent) : 0;
  if (!writer.Close() && ok) {
    ForgetSentSequence(sent, before);
    ok = false;
  }
  if (!ok) {
    LK_LOG_AS(function, LK_LOG_ERROR, "%s not written: %s", writer.path().c_str(),
              writer.ErrorText());
  }
  return ok;
}

}  // namespace camlink
