// Firmware files: a file name (the first line) and the file's bytes (the rest). A name of the firmware
// form loads the file; its pieces, built one after the other (each built twice, as a resend would),
// carry the piece count, the card model of the name, their numbers, their CRCs and together the file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "fuzztarget.h"
#include "platform/base/crc32.h"
#include "platform/base/errors.h"
#include "protocol/device/updatestream.h"

namespace tavrino::fuzz {
namespace {

constexpr int kBodyAt = 15;  // after the frame head and the command byte

void FuzzFirmware(QByteArrayView data) {
  static QTemporaryDir dir;
  const qsizetype eol = data.indexOf('\n');
  if (eol < 0) return;
  const QString name = QString::fromUtf8(data.first(eol));
  const QByteArray bin = data.sliced(eol + 1).toByteArray();
  const auto style = TUpdateStream::CardStyleFromFileName(name);
  const QString fileName = QFileInfo(name).fileName();
  if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
      fileName.contains(QChar(0)))
    return;
  const QString path = QDir(dir.path()).filePath(fileName);
  if (TUpdateStream::CardStyleFromFileName(path) != style) FuzzFailure("the folder changes the card model", name.toUtf8());
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;  // a name this file system does not take
    file.write(bin);
  }
  TUpdateStream update;
  try {
    update.LoadBinFromFile(path);
  } catch (const Exception&) {
    QFile::remove(path);
    if (style) FuzzFailure("a firmware file does not load", name.toUtf8());
    return;
  }
  QFile::remove(path);
  if (!style) FuzzFailure("a file without a firmware name loads", name.toUtf8());
  const int count = int((bin.size() + kUpdatePieceSize - 1) / kUpdatePieceSize);
  if (update.PackCount() != count) FuzzFailure("the piece count is wrong", name.toUtf8());
  QByteArray joined;
  for (int i = 0; !update.SendFinish(); ++i) {
    if (i >= count) FuzzFailure("more pieces than the file has");
    const QByteArray frame = update.Memory();
    if (update.Memory() != frame) FuzzFailure("a rebuilt piece differs", frame);
    if (frame.size() < kBodyAt + 9 + kUpdatePieceSize || uint8_t(frame[14]) != 0x46)
      FuzzFailure("a piece is not an update frame", frame);
    const char* body = frame.constData() + kBodyAt;
    const QByteArray piece = frame.mid(kBodyAt + 9, kUpdatePieceSize);
    if (qFromLittleEndian<uint16_t>(body) != count || uint8_t(body[2]) != *style ||
        qFromLittleEndian<uint16_t>(body + 3) != i || qFromLittleEndian<uint32_t>(body + 5) != StreamCRC32Words(piece))
      FuzzFailure("a piece's fields are wrong", frame);
    joined += piece;
    update.Delivered();
  }
  if (joined.size() < bin.size() || joined.first(bin.size()) != bin ||
      joined.sliced(bin.size()) != QByteArray(joined.size() - bin.size(), '\0'))
    FuzzFailure("the pieces do not make the file", joined);
}

std::vector<QByteArray> FirmwareSeeds(const QString&) {
  QByteArray bin;
  for (int i = 0; i < 1500; ++i) bin += char(i * 7);
  return {"EX1A_v2.bin\n" + bin, "ex0_.bin\n" + bin.first(512), "folder/EXff_x\n", "EXg_1.bin\n" + bin.first(3),
          "update.bin\nabc"};
}

const TFuzzRegistrar kFirmware{{"firmware", FuzzFirmware, {}, FirmwareSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
