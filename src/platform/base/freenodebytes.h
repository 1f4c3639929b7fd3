#pragma once
#include <QByteArray>

#include "platform/base/freenode.h"

namespace tavrino {

// A node's text as the UTF-8 bytes the document keeps it in: a large text (a picture as Base64 data, tens
// of megabytes) is read or written without a conversion, and can be made or used off the main thread.
QByteArray TextBytes(const TXMLFreeNode& Node);
// Replaces the node's text, as SetText does.
void SetTextBytes(TXMLFreeNode& Node, const QByteArray& Utf8);

}  // namespace tavrino
