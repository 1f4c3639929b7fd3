// Metafiles (enhanced, and Windows ones with or without the placeable header): the records enumerate
// within the bytes, a bitmap is taken out of them without a fault, and a picture that loads saves its
// bytes unchanged; its records alone save with a header that loads back to the same records and size.
#include <QBuffer>

#include "fuzztarget.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvmetafile.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;

QByteArray Saved(const TMetafile& m) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  m.SaveToStream(out);
  return out.data();
}

bool Load(TMetafile& m, QByteArray bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  try {
    m.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  return true;
}

void Run(QByteArrayView input) {
  const QByteArray data = input.toByteArray();
  const char* begin = data.constData();
  const char* end = begin + data.size();
  auto inside = [&](QByteArrayView part) {
    return part.isEmpty() || (part.data() >= begin && part.data() + part.size() <= end);
  };
  int seen = 0;
  (void)EnumMetafileRecords(data, [&](const TMetafileRecord& r) {
    if (!inside(r.Bytes) || !inside(r.BitmapInfo) || !inside(r.Bits))
      FuzzFailure("a record reaches past the metafile", data);
    return ++seen < 100000;
  });

  TMetafile picture;
  if (!Load(picture, data)) return;
  if (Saved(picture) != data) FuzzFailure("a loaded metafile saves other bytes", data);
  (void)CurrentGraphicHandler().ExtractBitmapFromMetafile(&picture);

  // The records alone, as a picture made from a handle holds them.
  TMetafile records;
  records.SetHandle(picture.Handle());
  records.Inch = picture.Inch;
  records.MMWidth = picture.MMWidth;
  records.MMHeight = picture.MMHeight;
  const QByteArray written = Saved(records);
  TMetafile back;
  if (!Load(back, written)) FuzzFailure("a saved metafile does not load", written);
  if (*back.Handle() != *picture.Handle()) FuzzFailure("a saved metafile loads other records", written);
  if (Saved(back) != written) FuzzFailure("a saved metafile saves other bytes", written);
}

void PutU32(QByteArray& b, qsizetype at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}
void PutU16(QByteArray& b, qsizetype at, uint16_t v) {
  b[at] = char(v);
  b[at + 1] = char(v >> 8);
}

std::vector<QByteArray> Seeds(const QString&) {
  // A 2 x 1 bitmap of 24 bits: its BITMAPINFOHEADER and one padded row.
  QByteArray bmi(40, '\0');
  PutU32(bmi, 0, 40);
  PutU32(bmi, 4, 2);
  PutU32(bmi, 8, 1);
  PutU16(bmi, 12, 1);
  PutU16(bmi, 14, 24);
  const QByteArray bits("\x10\x20\x30\x40\x50\x60\0\0", 8);

  // Enhanced: header, a picture stretched from a DIB, end.
  QByteArray header(88, '\0');
  PutU32(header, 0, EMR_HEADER);
  PutU32(header, 4, 88);
  PutU32(header, 32, 2000);
  PutU32(header, 36, 1000);
  PutU32(header, 40, 0x464D4520);
  QByteArray stretch(80, '\0');
  PutU32(stretch, 0, EMR_STRETCHDIBITS);
  PutU32(stretch, 48, 80);
  PutU32(stretch, 52, 40);
  PutU32(stretch, 56, 120);
  PutU32(stretch, 60, 8);
  stretch += bmi + bits;
  PutU32(stretch, 4, uint32_t(stretch.size()));
  QByteArray eof(20, '\0');
  PutU32(eof, 0, EMR_EOF);
  PutU32(eof, 4, 20);
  QByteArray color(12, '\0');
  PutU32(color, 0, EMR_SETBKCOLOR);
  PutU32(color, 4, 12);
  const QByteArray emf = header + color + stretch + eof;

  // Windows: placeable header, metafile header, a DIB stretched, end.
  QByteArray placeable(22, '\0');
  PutU32(placeable, 0, 0x9AC6CDD7);
  PutU16(placeable, 10, 200);
  PutU16(placeable, 12, 100);
  PutU16(placeable, 14, 1440);
  QByteArray wmfHeader(18, '\0');
  PutU16(wmfHeader, 0, 1);
  PutU16(wmfHeader, 2, 9);
  QByteArray dib(28, '\0');
  dib += bmi + bits;
  PutU32(dib, 0, uint32_t(dib.size() / 2));
  PutU16(dib, 4, 0x0F43);
  QByteArray end(6, '\0');
  PutU32(end, 0, 3);
  return {emf, placeable + wmfHeader + dib + end, wmfHeader + dib + end};
}

const TFuzzRegistrar kMetafile{{"metafile", Run, {}, Seeds}};

}  // namespace
}  // namespace tavrino::fuzz
