#ifndef CAMLINK_COMMAND_SEALED_WRITE_H_
#define CAMLINK_COMMAND_SEALED_WRITE_H_

#include <stddef.h>

#include <string>

#include "command/file_writer.h"
#include "command/seal.h"

namespace camlink {

// Seals `content` as `file` and writes it whole through `writer`, which is
// open (and locked, when the caller holds a mutex), then closes it. A command
// file's sequence becomes the one its answer must carry only once the file is
// written whole: a write that fails leaves the awaited sequence as it was. A
// failure is logged at error level "%s not written: <cause>" with the path
// under `function`, so the log names what the host can mend (a full disk, a
// refused path, a lock held elsewhere past its bound). `size` receives the
// length of the sealed content when given.
bool WriteSealed(FileWriter& writer, const std::string& content, SealedFile file,
                 const char* function, size_t* size = nullptr);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_SEALED_WRITE_H_
