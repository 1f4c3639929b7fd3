#pragma once
// Reading and writing a large XML file in steps whose progress is reported, so that a caller on another
// thread can show it (and stop the reading).
#include <QString>
#include <functional>

#include "platform/base/freenode.h"

namespace tavrino {

// Told after every step how many of the file's bytes are in; an answer of false stops the reading.
using TReadProgress = std::function<bool(qint64 Done, qint64 Total)>;

// The same reading as Node.LoadFromFile, in steps; false when the progress stopped it, the node then
// as it was.
bool LoadXmlFileInSteps(TXMLFreeNode& Node, const QString& FileName, const TReadProgress& Progress);

// Told after every step how many of the bytes to write are written.
using TWriteProgress = std::function<void(qint64 Done, qint64 Total)>;

// The same writing as Node.SaveToFile, in steps: the file is replaced only once it is whole.
void SaveXmlFileInSteps(const TXMLFreeNode& Node, const QString& FileName, const TWriteProgress& Progress);

// The element with everything under it, copied into a document of its own: what another thread may
// write while this one goes on changing the original.
IFreeNode CopyXmlDocument(const TXMLFreeNode& Node);

// The characters of text and attribute values under the element, its own included: the measure of
// how long it takes to write.
qint64 XmlTextSize(const TXMLFreeNode& Node);

}  // namespace tavrino
