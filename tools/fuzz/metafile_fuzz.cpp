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

bool LoadMetafile(TMetafile& m, QByteArray bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  try {
    m.LoadFromStream(in);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  return true;
}

void FuzzMetafile(QByteArrayView input) {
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
  if (!LoadMetafile(picture, data)) return;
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
  if (!LoadMetafile(back, written)) FuzzFailure("a saved metafile does not load", written);
  if (*back.Handle() != *picture.Handle()) FuzzFailure("a saved metafile loads other records", written);
  if (Saved(back) != written) FuzzFailure("a saved metafile saves other bytes", written);
}

struct TField {
  qsizetype At;
  uint32_t Value;
  int Width = 4;
};

// A block of the given size, zero but for the little-endian fields.
QByteArray Block(qsizetype size, std::initializer_list<TField> fields) {
  QByteArray b(size, '\0');
  for (const TField& f : fields)
    for (int i = 0; i < f.Width; ++i) b[f.At + i] = char(f.Value >> (8 * i));
  return b;
}

std::vector<QByteArray> MetafileSeeds(const QString&) {
  // A 2 x 1 bitmap of 24 bits: its BITMAPINFOHEADER and one padded row.
  const QByteArray dib = Block(40, {{0, 40}, {4, 2}, {8, 1}, {12, 1, 2}, {14, 24, 2}}) +
                         QByteArray("\x10\x20\x30\x40\x50\x60\0\0", 8);

  // Enhanced: header, a colour, a picture stretched from the DIB, end.
  const QByteArray emf =
      Block(88, {{0, EMR_HEADER}, {4, 88}, {32, 2000}, {36, 1000}, {40, 0x464D4520}}) +
      Block(12, {{0, EMR_SETBKCOLOR}, {4, 12}}) +
      Block(80, {{0, EMR_STRETCHDIBITS}, {4, uint32_t(80 + dib.size())}, {48, 80}, {52, 40}, {56, 120}, {60, 8}}) + dib +
      Block(20, {{0, EMR_EOF}, {4, 20}});

  // Windows: placeable header, metafile header, the DIB stretched, end.
  const QByteArray placeable = Block(22, {{0, 0x9AC6CDD7}, {10, 200, 2}, {12, 100, 2}, {14, 1440, 2}});
  const QByteArray wmf = Block(18, {{0, 1, 2}, {2, 9, 2}}) +
                         Block(28, {{0, uint32_t(28 + dib.size()) / 2}, {4, 0x0F43, 2}}) + dib + Block(6, {{0, 3}});
  return {emf, placeable + wmf, wmf};
}

const TFuzzRegistrar kMetafile{{"metafile", FuzzMetafile, {}, MetafileSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
