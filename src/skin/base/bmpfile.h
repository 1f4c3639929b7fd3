#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace tavrino::skin {

// Windows bitmap files of skins. Reading checks the file header before Qt's reader decodes it;
// writing gives a 24-bit bottom-up file, always the same bytes for the same pixels.
// Name only tells the error message which file failed.
QImage BitmapFromBytes(const QByteArray& Bytes, const QString& Name);
QImage ReadBitmapFile(const QString& FileName);
QByteArray BitmapToBytes(const QImage& Image);
void WriteBitmapFile(const QImage& Image, const QString& FileName);

// The file-name part of a picture name: skins made elsewhere may carry folders ("..\x.bmp").
QString PictureFileName(const QString& Name);
// Folder + Name; skins made on systems whose file names ignore case may name their pictures in another
// case, so a name not found as written is looked up in Folder without regard to case.
QString SkinPicturePath(const QString& Folder, const QString& Name);
// The picture Folder + Name, or no picture for an empty name.
QImage LoadSkinPicture(const QString& Folder, const QString& Name);

}  // namespace tavrino::skin
