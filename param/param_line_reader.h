#ifndef CAMLINK_PARAM_PARAM_LINE_READER_H_
#define CAMLINK_PARAM_PARAM_LINE_READER_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace camlink {

// The lenient reader of the master's single-value notifications: takes the
// first line that holds "[PARAM]", skipping lines that hold "[CMD]" anywhere,
// empty lines and every other line, and returns the words after its first
// word in `values`. 0 once such a line was taken, however well formed its
// words; -1 otherwise, with "%s open error" or "%s Read Error" logged under
// `function`.
int ReadParamWords(int32_t type, const char* function, std::vector<std::string>& values);

}  // namespace camlink

#endif  // CAMLINK_PARAM_PARAM_LINE_READER_H_
