// The master's single-value notifications to the slave: stride type, shot
// identifier and recording information. Their values are carried, never
// interpreted.

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "camlink/link_util.h"
#include "command/numbers.h"
#include "param/param_line_reader.h"
#include "param/param_line_writer.h"

using camlink::ToDecimal;
using camlink::WriterWording;

namespace {

template <class BuildValue>
int WriteNotification(LK_CMD_TYPE type, const char* function, BuildValue buildValue) {
  return camlink::ResultOf(
      camlink::WriteParamLine(type, function, WriterWording::kError, buildValue));
}

// A word that is missing or not a number leaves the output as it was.
void TakeNumber(const std::vector<std::string>& values, size_t index, int& number) {
  int32_t parsed = 0;
  if (index < values.size() && camlink::ParseLongWord(values[index], parsed)) number = parsed;
}

// A missing word leaves the output as it was.
void TakeText(std::vector<std::string>& values, size_t index, std::string& text) {
  if (index < values.size()) text = std::move(values[index]);
}

}  // namespace

int CLinkUtil::SetStrideTypeOfMaster(int strideType) {
  return WriteNotification(LK_NOTIFY_STRIDETYPE, "SetStrideTypeOfMaster",
                           [&]() { return ToDecimal(static_cast<int32_t>(strideType)); });
}

int CLinkUtil::GetStrideTypeOfMaster(int& strideType) {
  std::vector<std::string> values;
  if (camlink::ReadParamWords(LK_NOTIFY_STRIDETYPE, "GetStrideTypeOfMaster", values) != 0) {
    return -1;
  }
  TakeNumber(values, 0, strideType);
  return 0;
}

// cppcheck-suppress passedByValue ; the exported signature takes a copy
int CLinkUtil::SetShotUmidForSlave(std::string umid, int number) {
  return WriteNotification(LK_NOTIFY_SHOTUMID, "SetShotUmidForSlave", [&]() {
    return umid + " " + ToDecimal(static_cast<int32_t>(number));
  });
}

int CLinkUtil::GetShotUmidForSlave(std::string& umid, int& number) {
  std::vector<std::string> values;
  if (camlink::ReadParamWords(LK_NOTIFY_SHOTUMID, "GetShotUmidForSlave", values) != 0) return -1;
  TakeText(values, 0, umid);
  TakeNumber(values, 1, number);
  return 0;
}

// cppcheck-suppress passedByValue ; the exported signature takes copies
int CLinkUtil::SetMasterRecInfo(std::string first, std::string second) {
  return WriteNotification(LK_NOTIFY_RECINFO, "SetMasterRecInfo",
                           [&]() { return first + " " + second; });
}

int CLinkUtil::GetMasterRecInfo(std::string& first, std::string& second) {
  std::vector<std::string> values;
  if (camlink::ReadParamWords(LK_NOTIFY_RECINFO, "GetMasterRecInfo", values) != 0) return -1;
  TakeText(values, 0, first);
  TakeText(values, 1, second);
  return 0;
}
