#pragma once
// The round trip that the RVF targets check: whatever a load leaves in a document (all of the stream or
// the part before a fault) saves, loads again and saves the same bytes.
#include <QByteArray>
#include <vector>

namespace tavrino::fuzz {

// Loads the bytes three ways (with the options of the application's rich-text areas, with style names,
// string tags, background and layout, and appended to a document with styles and items of its own),
// and checks the round trip of each, saving in binary or in text mode.
void CheckRVFRoundTrip(QByteArrayView rvf, bool binary);

// Documents with the kinds of content the application writes, saved in the given mode.
std::vector<QByteArray> MakeRVFSeeds(bool binary);

}  // namespace tavrino::fuzz
