#ifndef CAMLINK_COMMAND_ANSWER_FILE_H_
#define CAMLINK_COMMAND_ANSWER_FILE_H_

#include <stdint.h>

#include <string>

#include "command/file_writer.h"

namespace camlink {

// The answer of `type`: "[CMD]" and the result form ("[RESP]", and
// "[RESPSUB]" unless `respSub` is all ones) when `text` is null, otherwise
// "[CMD]" and the text as it stands.
std::string AnswerContent(int32_t type, int32_t resp, uint32_t respSub, const std::string* text);

// Opens and locks the completion file of `type` for an answer of `size`
// bytes. The lock's wait comes before any library mutex is taken, so a
// transport that holds the old answer delays only this answer. A failure is
// logged under "CreateRespFile": "%s open err" for a file that cannot be
// opened; for a lock not had, "%s not written: <cause>" and
// "write err(Size:%d %s)". The file is left as it was.
bool TakeAnswerFile(int32_t type, FileWriter& writer, size_t size);

// Writes the answer through the taken file and closes it. A failure is
// logged "write err(Size:%d %s)"; the file is empty then, never part of the
// answer.
bool WriteAnswer(FileWriter& writer, const std::string& content);

}  // namespace camlink

#endif  // CAMLINK_COMMAND_ANSWER_FILE_H_
