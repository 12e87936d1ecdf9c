#ifndef CAMLINK_SIM_SVG_DIAGRAM_H_
#define CAMLINK_SIM_SVG_DIAGRAM_H_

// The run as a sequence diagram: the master's and the slave's lifelines, the
// host calls beside them (green when they gave what was expected, red when
// not), and the files between them as arrows. Hovering over an arrow shows the
// file's content; over a call, its whole text.

#include <string>
#include <vector>

#include "transcript/transcript.h"

namespace camsim {

bool WriteSvgDiagram(const std::string& path, const std::vector<Entry>& entries, std::string& error);

// Text made safe for SVG character data and attribute values.
std::string XmlEscape(const std::string& text);

}  // namespace camsim

#endif  // CAMLINK_SIM_SVG_DIAGRAM_H_
