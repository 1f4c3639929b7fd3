/*
 * Run-length codes bytes in one pass, as a whole or in blocks of equal size. Both entry points
 * share one encoder that appends to an output array, which then replaces the input. The encoder
 * starts afresh on each call, so no run or literal group crosses a block boundary.
 */
#include "protocol/base/rlecompress.h"

#include <cstring>

#include "protocol/base/protocolerror.h"

namespace tavrino {

namespace {

// Codes [data, data + n) onto out.
void Encode(const uint8_t* data, qsizetype n, QByteArray& result) {
  if (n == 0) return;
  // At most two bytes per input byte (a lone literal at the end); trimmed when done.
  const qsizetype base = result.size();
  result.resize(base + 2 * n + 2);
  uint8_t* const begin = reinterpret_cast<uint8_t*>(result.data()) + base;
  struct {
    uint8_t* p;
    void append(char c) { *p++ = uint8_t(c); }
    void append(const char* d, int len) {
      std::memcpy(p, d, size_t(len));
      p += len;
    }
  } out{begin};
  // prev is the byte not yet coded, lit counts the literals waiting before it, and run counts its
  // repeats after the first occurrence; lit and run are never both above zero. A A A B C becomes 3
  // A 130 B C: run reaches 2 and is written as run + 1, then B and C leave as one group under 128
  // + 2.
  uint8_t prev = data[0];
  // Waiting literals are always the bytes just before the current one, so a start index replaces
  // the pending buffer.
  qsizetype litStart = 0;
  int lit = 0;
  int run = 0;
  auto flushLiterals = [&] {
    out.append(char(128 + lit));
    out.append(reinterpret_cast<const char*>(data + litStart), lit);
    lit = 0;
  };
  for (qsizetype i = 1; i < n; ++i) {
    const uint8_t cur = data[i];
    if (cur == prev) {
      if (lit > 0) {
        flushLiterals();
        run = 1;
      } else if (run < 126) {
        ++run;
      } else {
        // run is 126 here, so prev stands for 127 equal bytes, the most one control byte can
        // repeat; cur, the 128th, starts over as the new prev.
        out.append(char(127));
        out.append(char(prev));
        run = 0;
      }
    } else if (run == 0) {
      if (lit == 127) flushLiterals();
      if (lit == 0) litStart = i - 1;
      ++lit;
    } else {
      out.append(char(run + 1));
      out.append(char(prev));
      run = 0;
    }
    if (run == 0) prev = cur;
  }
  if (run > 0) {
    out.append(char(run + 1));
    out.append(char(prev));
  } else {
    if (lit == 127) flushLiterals();
    if (lit == 0) litStart = n - 1;
    ++lit;
    flushLiterals();
  }
  result.resize(base + (out.p - begin));
}

}  // namespace

void RLECompressStream(QByteArray& Stream) {
  QByteArray out;
  Encode(reinterpret_cast<const uint8_t*>(Stream.constData()), Stream.size(), out);
  Stream = std::move(out);
}

void RLECompressBlocks(QByteArray& Stream, int BlockSize, QStringList& List) {
  if (BlockSize <= 0 || Stream.size() % BlockSize != 0)
    throw EProtocolError(QStringLiteral("Run-length blocks of %1 bytes do not divide %2 bytes")
                             .arg(BlockSize)
                             .arg(Stream.size()));
  QByteArray out;
  out.reserve(2 * Stream.size() + 2);
  const auto* data = reinterpret_cast<const uint8_t*>(Stream.constData());
  for (qsizetype k = 0; k < Stream.size() / BlockSize; ++k) {
    const qsizetype before = out.size();
    Encode(data + k * BlockSize, BlockSize, out);
    List << QString::number(out.size() - before);
  }
  Stream = std::move(out);
}

}  // namespace tavrino
