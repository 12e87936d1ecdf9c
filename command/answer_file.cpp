/*
 * Builds an answer's text and writes it in two steps logged as "CreateRespFile": TakeAnswerFile
 * opens and locks the completion file of the type, then WriteAnswer writes the content sealed
 * through that same writer, so taking must come first.
 */
#include "command/answer_file.h"

#include "command/cmd_file_writer.h"
#include "command/cmd_names.h"
#include "command/numbers.h"
#include "command/sealed_write.h"
#include "link/log.h"

namespace camlink {
namespace {
const char kFunction[] = "CreateRespFile";
}  // namespace

std::string AnswerContent(int32_t type, int32_t resp, uint32_t respSub, const std::string* text) {
  std::string content = "[CMD] ";
  content += CmdName(type);
  content += '\n';
  if (text == nullptr) {
    content += "[RESP] " + ToDecimal(resp) + "\n";
    // All ones marks "no sub-result", so that value itself is never sent as "[RESPSUB]".
    if (respSub != 0xFFFFFFFFu) content += "[RESPSUB] " + ToDecimal(respSub) + "\n";
  } else {
    content += *text;
  }
  return content;
}

bool TakeAnswerFile(int32_t type, FileWriter& writer, size_t size) {
  TakeOutcome taken = TakeFileToWrite(RespFilePath(type), kFunction, writer);
  // An open failure is already logged by TakeFileToWrite; only a lock failure adds the size line.
  if (taken == TakeOutcome::kLockFailed) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "write err(Size:%d %s)", static_cast<int>(size),
              writer.ErrorText());
  }
  return taken == TakeOutcome::kTaken;
}

bool WriteAnswer(FileWriter& writer, const std::string& content) {
  size_t size = 0;
  if (WriteSealed(writer, content, SealedFile::kAnswer, kFunction, &size)) return true;
  LK_LOG_AS(kFunction, LK_LOG_ERROR, "write err(Size:%d %s)", static_cast<int>(size),
            writer.ErrorText());
  return false;
}

}  // namespace camlink
