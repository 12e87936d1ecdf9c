/*
 * Renders transcript entries as an SVG sequence diagram with two vertical lifelines, one per
 * camera. WriteSvgDiagram walks the entries twice: first through Height to size the canvas, then
 * again to draw each row at a running y. Because of this, Height and the drawing switch must agree
 * for every kind. Rows go into a separate body stream because the pass and fail totals shown in
 * the header are known only after that loop. Every piece of entry text passes through XmlEscape
 * before it reaches the markup, and Fit trims it to the pixel room beside or between the
 * lifelines.
 */
#include "transcript/svg_diagram.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sstream>

namespace camsim {
namespace {

const int kWidth = 1500;
const int kMasterX = 560;
const int kSlaveX = 940;
// The y where the first entry row starts; the title line and the camera boxes sit above it.
const int kTop = 90;
// The width Fit assumes for one character when it turns a pixel width into a character count.
const double kCharWidth = 7.0;  // 12 px monospace

const char* const kPassColour = "#1a7f37";
const char* const kFailColour = "#cf222e";
const char* const kFileColour = "#0969da";
const char* const kQuietColour = "#6e7781";

// Only the exact name "slave" goes to the right lifeline, so an empty or unknown camera name is
// drawn on the master's line.
int LifelineX(const std::string& camera) { return camera == "slave" ? kSlaveX : kMasterX; }

// Text that fits `width` pixels, cut with an ellipsis.
std::string Fit(const std::string& text, int width) {
  // The limit counts bytes of text, e.g. 468 px / 7.0 gives 66, so a 70-byte text keeps 65 bytes
  // plus the ellipsis.
  size_t max = static_cast<size_t>(width / kCharWidth);
  if (text.size() <= max) return text;
  // One place is given up for the ellipsis; when max is 0 or 1, only the ellipsis remains.
  return text.substr(0, max > 1 ? max - 1 : 0) + "\xE2\x80\xA6";
}

// Beside a lifeline, on the outer side: the master's to its left, the slave's to its right.
void SideText(std::ostringstream& svg, const std::string& camera, int y, const std::string& text,
              const std::string& style, const std::string& hover) {
  bool master = camera != "slave";
  int x = master ? kMasterX - 12 : kSlaveX + 12;
  // Master text is right-anchored left of its lifeline and may reach down to x = 90, which keeps
  // the clock column clear: 560 - 12 - 90 = 458 px. Slave text starts right of its lifeline and
  // may reach 10 px from the edge: 1500 - 10 - 952 = 538 px.
  int room = master ? kMasterX - 12 - 90 : kWidth - 10 - x;
  svg << "<text x=\"" << x << "\" y=\"" << y << "\" text-anchor=\"" << (master ? "end" : "start")
      << "\" " << style << ">";
  // The hover title carries the whole unfitted text, so a label cut by Fit can still be read in
  // full.
  if (!hover.empty()) svg << "<title>" << XmlEscape(hover) << "</title>";
  svg << XmlEscape(Fit(text, room)) << "</text>\n";
}

void Clock(std::ostringstream& svg, int y, int64_t atNs, int64_t startNs) {
  char text[24];
  // Seconds since the first entry, with three decimals: an entry 1,234,567,890 ns after the start
  // shows "1.235 s".
  snprintf(text, sizeof(text), "%.3f s", static_cast<double>(atNs - startNs) / 1e9);
  svg << "<text x=\"10\" y=\"" << y << "\" class=\"clock\">" << text << "</text>\n";
}

void Arrow(std::ostringstream& svg, const Entry& e, int y, bool dropped) {
  int from = LifelineX(e.camera);
  int to = LifelineX(e.peer);
  // A dropped file stops halfway between the lifelines, at (560 + 940) / 2 = 750, where a cross is
  // drawn instead of a head.
  int end = dropped ? (from + to) / 2 : to;
  // The head's back extends against the direction of travel: from master to slave (end > from),
  // the triangle reaches 8 px back to the left of its tip.
  int head = end > from ? -8 : 8;
  const char* colour = dropped ? kFailColour : kFileColour;
  // A delivered file's size is the length of detail, because for transfers detail holds the file's
  // content.
  std::string label = e.title + (dropped ? "  lost: " + e.result
                                         : "  " + std::to_string(e.detail.size()) + " B, " +
                                               FormatDuration(e.tookNs));
  // The line, the head and the label share one title, so hovering anywhere on the arrow shows the
  // file name and its whole content.
  svg << "<g><title>" << XmlEscape(e.title + "\n\n" + e.detail) << "</title>\n"
      << "<line x1=\"" << from << "\" y1=\"" << y << "\" x2=\"" << end << "\" y2=\"" << y
      << "\" stroke=\"" << colour << "\" stroke-width=\"2\"" << (dropped ? " stroke-dasharray=\"6 4\"" : "")
      << "/>\n";
  if (dropped) {
    svg << "<path d=\"M" << end - 6 << " " << y - 6 << " l12 12 M" << end + 6 << " " << y - 6
        << " l-12 12\" stroke=\"" << colour << "\" stroke-width=\"2.5\"/>\n";
  } else {
    svg << "<path d=\"M" << end << " " << y << " l" << head << " -5 l0 10 z\" fill=\"" << colour << "\"/>\n";
  }
  // The label is centred between the lifelines and fitted to their gap less a margin: 940 - 560 -
  // 10 = 370 px.
  svg << "<text x=\"" << (kMasterX + kSlaveX) / 2 << "\" y=\"" << y - 6
      << "\" text-anchor=\"middle\" class=\"file\" fill=\"" << colour << "\">"
      << XmlEscape(Fit(label, kSlaveX - kMasterX - 10)) << "</text>\n</g>\n";
}

// Vertical room an entry takes.
int Height(const Entry& e) {
  // This must match the space each case of the drawing switch uses. A failed step gets 16 px more
  // for its third line (the detail). Waits, corruptions, logs and notes take the default single
  // line.
  switch (e.kind) {
    case Entry::kScenario: return 56;
    case Entry::kSection: return 34;
    case Entry::kStep: return e.pass ? 34 : 50;
    case Entry::kTransfer:
    case Entry::kDropped: return 30;
    default: return 20;
  }
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  // Bytes are read as unsigned so that UTF-8 bytes (0x80 and above) compare as large and pass
  // through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 allows no other control characters.
        if (c < 0x20 && c != '\n' && c != '\t') {
          out += '?';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

bool WriteSvgDiagram(const std::string& path, const std::vector<Entry>& entries, std::string& error) {
  // The canvas height is kTop, plus each entry's Height, plus a 20 px bottom margin; with no
  // entries it is 110.
  int height = kTop + 20;
  for (const Entry& e : entries) height += Height(e);
  // Clock times are relative to the first entry, not to the transcript's start time.
  int64_t startNs = entries.empty() ? 0 : entries.front().atNs;
  int passed = 0, failed = 0;

  std::ostringstream body;
  int y = kTop;
  for (const Entry& e : entries) {
    // The baseline of a row's first text line, 18 px below the row's top.
    int row = y + 18;
    switch (e.kind) {
      case Entry::kScenario:
        body << "<rect x=\"0\" y=\"" << y + 8 << "\" width=\"" << kWidth << "\" height=\"36\" fill=\"#24292f\"/>\n"
             << "<text x=\"16\" y=\"" << y + 32 << "\" class=\"scenario\">" << XmlEscape(e.title) << "</text>\n";
        break;
      case Entry::kSection:
        body << "<rect x=\"0\" y=\"" << y + 6 << "\" width=\"" << kWidth << "\" height=\"24\" fill=\"#eaeef2\"/>\n"
             << "<text x=\"16\" y=\"" << y + 23 << "\" class=\"section\">" << XmlEscape(e.title) << "</text>\n";
        break;
      case Entry::kStep: {
        // Only kept step entries are counted. The header totals can therefore be lower than the
        // transcript's when entries were cut or were counted without an entry.
        e.pass ? ++passed : ++failed;
        const char* colour = e.pass ? kPassColour : kFailColour;
        int x = LifelineX(e.camera);
        Clock(body, row + 6, e.atNs, startNs);
        body << "<circle cx=\"" << x << "\" cy=\"" << row + 2 << "\" r=\"5\" fill=\"" << colour << "\"/>\n";
        std::string hover = e.title + " = " + e.result + (e.detail.empty() ? "" : "\n" + e.detail);
        SideText(body, e.camera, row, (e.pass ? "\xE2\x9C\x93 " : "\xE2\x9C\x97 ") +
                                          std::string(e.reaction ? "\xE2\x86\x90 " : "") + e.title,
                 "class=\"call\" fill=\"" + std::string(colour) + "\"", hover);
        SideText(body, e.camera, row + 14, "= " + e.result, "class=\"result\"", hover);
        // Only a failed step shows its detail, the mismatches, as a third line; this line uses the
        // extra height that Height allots.
        if (!e.pass) SideText(body, e.camera, row + 28, e.detail, "class=\"result\" fill=\"" + std::string(kFailColour) + "\"", hover);
        break;
      }
      case Entry::kTransfer:
      case Entry::kDropped:
        Clock(body, row + 6, e.atNs, startNs);
        Arrow(body, e, row + 4, e.kind == Entry::kDropped);
        break;
      case Entry::kWaitBegun:
        SideText(body, e.camera, row, e.title + " \xE2\x80\xA6 waiting", "class=\"quiet\"", "");
        break;
      case Entry::kCorrupted:
        SideText(body, e.camera, row, "transport corrupts " + e.title + ": " + e.detail,
                 "class=\"quiet\" fill=\"" + std::string(kFailColour) + "\"", "");
        break;
      case Entry::kLog:
        SideText(body, e.camera, row, "library " + e.result + ": " + e.title, "class=\"quiet\"", e.title);
        break;
      case Entry::kNote:
        body << "<text x=\"" << (kMasterX + kSlaveX) / 2 << "\" y=\"" << row
             << "\" text-anchor=\"middle\" class=\"quiet\">" << XmlEscape(e.title) << "</text>\n";
        break;
    }
    // y advances by the same Height used to size the canvas, so the last row ends 20 px above the
    // bottom.
    y += Height(e);
  }

  std::ostringstream svg;
  // The header and styles go into a second stream written before the body, because they need the
  // counts and the height computed above.
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << kWidth << " " << height << "\">\n"
      << "<style>\n"
      << "text { font-family: 'DejaVu Sans Mono', Menlo, Consolas, monospace; font-size: 12px; fill: #24292f; }\n"
      << ".scenario { font-family: 'DejaVu Sans', Helvetica, Arial, sans-serif; font-size: 16px; font-weight: bold; fill: #ffffff; }\n"
      << ".section { font-family: 'DejaVu Sans', Helvetica, Arial, sans-serif; font-size: 13px; font-weight: bold; }\n"
      << ".result { font-size: 11px; fill: #57606a; }\n"
      << ".clock { font-size: 10px; fill: " << kQuietColour << "; }\n"
      << ".quiet { font-size: 11px; font-style: italic; fill: " << kQuietColour << "; }\n"
      << ".file { font-size: 11px; font-weight: bold; }\n"
      << ".head { font-family: 'DejaVu Sans', Helvetica, Arial, sans-serif; font-size: 15px; font-weight: bold; fill: #ffffff; }\n"
      << "</style>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // The dashed lifelines run from 20 px above the first row to 10 px above the bottom.
  for (int x : {kMasterX, kSlaveX}) {
    svg << "<line x1=\"" << x << "\" y1=\"" << kTop - 20 << "\" x2=\"" << x << "\" y2=\"" << height - 10
        << "\" stroke=\"#afb8c1\" stroke-dasharray=\"4 4\"/>\n";
  }
  svg << "<text x=\"16\" y=\"28\" class=\"section\">camlink-sim: " << passed << " passed, " << failed
      << " failed</text>\n";
  for (const char* camera : {"master", "slave"}) {
    int x = LifelineX(camera);
    // Each camera box is 140 px wide and centred on its lifeline, above the first row.
    svg << "<rect x=\"" << x - 70 << "\" y=\"" << kTop - 52 << "\" width=\"140\" height=\"32\" rx=\"6\" fill=\"#24292f\"/>\n"
        << "<text x=\"" << x << "\" y=\"" << kTop - 31 << "\" text-anchor=\"middle\" class=\"head\">" << camera
        << " camera</text>\n";
  }
  svg << body.str() << "</svg>\n";

  // The file is opened only after the whole document is built. When opening fails, error receives
  // errno's text.
  FILE* out = fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = strerror(errno);
    return false;
  }
  std::string text = svg.str();
  bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose runs even when the write fell short, so the stream is closed either way; both failures
  // give the same message.
  if (fclose(out) != 0 || !written) {
    error = "cannot write the whole file";
    return false;
  }
  return true;
}

}  // namespace camsim
