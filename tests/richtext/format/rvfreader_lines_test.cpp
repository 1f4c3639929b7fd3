/*
 * Feeds bytes to the RVF line reader and checks where it cuts them into lines while its mode
 * changes between text, sized binary blocks and two-byte Unicode. A helper plays the part of a
 * record parser: it reads a line, may switch the mode, then ends the line. Input and result are
 * both in hex, so line ends inside data stay visible.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "richtext/format/rvfreader.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

// Reads every line, switching to the given mode after the line with that number (as a record would).
QStringList Lines(const QByteArray& data, std::vector<std::pair<int, TRVFReadMode>> switches, bool* ok) {
  TRVFLineReader r(data);
  QStringList out;
  *ok = true;
  // Lines are numbered from 0, so a switch {2, mode} acts after the third line.
  for (int n = 0; !r.AtEnd(); ++n) {
    if (n > 1000) {
      *ok = false;  // the reader stopped making progress
      break;
    }
    QByteArrayView line;
    if (!r.ReadLine(line)) {
      *ok = false;
      break;
    }
    // Stored before EndLine, which is why failing cases still list "48".
    out << tavrino::test::ToHex(line.toByteArray());
    // The switch has to come between ReadLine and EndLine, so that EndLine already works in the
    // new mode.
    for (auto [after, mode] : switches)
      if (after == n) r.ReadMode = mode;
    if (!r.EndLine()) {
      *ok = false;
      break;
    }
  }
  return out;
}

}  // namespace

// A sized block starts with a little-endian 32-bit length: 03 00 00 00 takes 0D 0A 00 as data, and
// 5A begins the next line at once. In Unicode mode 29 20 is U+2029 and ends a line, while CR and
// LF units are content.
TEST(RVFLineReader, FramesTextBinaryAndUnicodeLines) {
  struct Case {
    const char* name;
    const char* hex;
    std::vector<std::pair<int, TRVFReadMode>> switches;
    bool ok;
    QStringList lines;
  } cases[] = {
      {"CR LF, lone LF, lone CR", "41 0D 0A 42 0A 43 0D 44", {}, true, {"41", "42", "43", "44"}},
      {"two CRs make an empty line", "41 0D 0D 0A 42", {}, true, {"41", "", "42"}},
      {"NUL ends a line and is consumed", "41 00 42 0D 0A", {}, true, {"41", "42"}},
      {"sized block after CR LF", "48 0D 0A 03 00 00 00 0D 0A 00 5A", {{0, rmBeforeBinary}}, true,
       {"48", "0D 0A 00", "5A"}},
      {"sized block longer than the rest", "48 0D 0A 09 00 00 00 41", {{0, rmBeforeBinary}}, false, {"48"}},
      {"negative sized block", "48 0D 0A FF FF FF FF 41", {{0, rmBeforeBinary}}, false, {"48"}},
      {"binary part without CR LF", "48 0A 03 00 00 00 41 42 43", {{0, rmBeforeBinary}}, false, {"48"}},
      {"Unicode lines then text", "48 0D 0A 41 00 29 20 0D 00 0A 00 29 20 5A", {{0, rmBeforeUnicode}, {2, rmAfterUnicode}},
       true, {"48", "41 00", "0D 00 0A 00", "5A"}},
      {"0 unit ends a Unicode line", "48 0D 0A 41 00 00 00 42 00 29 20", {{0, rmBeforeUnicode}, {2, rmAfterUnicode}}, true,
       {"48", "41 00", "42 00"}},
      {"odd byte at the end of Unicode", "48 0D 0A 41 00 42", {{0, rmBeforeUnicode}, {1, rmAfterUnicode}}, true,
       {"48", "41 00"}},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const QStringList lines = Lines(tavrino::test::FromHex(c.hex), c.switches, &ok);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}
