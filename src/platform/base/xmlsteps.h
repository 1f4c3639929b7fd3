#pragma once
// Reading a large XML file in steps whose progress is reported, so that a caller on another thread
// can show it and stop the reading.
#include <QString>
#include <functional>

#include "platform/base/freenode.h"

namespace tavrino {

// Told after every step how many of the file's bytes are in; an answer of false stops the reading.
using TReadProgress = std::function<bool(qint64 Done, qint64 Total)>;

// The same reading as Node.LoadFromFile, in steps; false when the progress stopped it, the node then
// as it was.
bool LoadXmlFileInSteps(TXMLFreeNode& Node, const QString& FileName, const TReadProgress& Progress);

}  // namespace tavrino
