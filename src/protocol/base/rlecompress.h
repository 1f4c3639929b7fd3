#pragma once
#include <QByteArray>
#include <QStringList>

namespace tavrino {

// Run-length coding the card decodes: a control byte 1..127 repeats the next byte that many times,
// 129..255 copies the next (c - 128) bytes as they are. One greedy pass; the coding replaces Stream.
void RLECompressStream(QByteArray& Stream);

// Codes Stream block by block (one block per bit plane) and appends each coded block's length as
// decimal text to List. Stream must hold whole blocks; anything else is refused, as the card would
// lose the tail.
void RLECompressBlocks(QByteArray& Stream, int BlockSize, QStringList& List);

}  // namespace tavrino
