/*
 * Turns a picture, an animation, a rendered text or a stored word animation into pages of bit
 * planes and writes them as item frames. Loading brings the source to one bitmap or one GIF, never
 * both, and packing then encodes it page by page, with optional compression, into the content that
 * is sent in pieces. Screen type and content rectangle have to be set before loading, since
 * scaling, text layout and thresholds depend on them. The page count and the tile copying share
 * one rule for the paging direction and must change together.
 */
#include "protocol/content/picturestream.h"

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "gif/gifimage.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/render/richtextbase64.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "protocol/base/protocolerror.h"
#include "protocol/base/rlecompress.h"

namespace tavrino {

namespace {

constexpr uint8_t kItemCommand = 0x4A;
constexpr uint8_t kDotContent = 0x05;  // content attribute flag of dot content
constexpr int kMoveUpEffect = 4;
constexpr int kRightToLeftEffect = 27;

// Half the difference, rounded down as the design screen centres a page: the card shows what it shows.
int Centre(int difference) { return difference / 2; }

int CeilDiv(qint64 a, qint64 b) { return int((a + b - 1) / b); }

// Copies AWindow of ASource onto ADest with the window's corner at (dx, dy), clipped to both.
void CopyWindow(QImage& ADest, const QImage& ASource, QRect AWindow, int dx, int dy) {
  // Both images must hold 32-bit pixels, because rows are copied as QRgb. A window wholly outside
  // the source leaves an empty target and copies nothing.
  AWindow = AWindow.intersected(ASource.rect());
  const QRect target = QRect(dx, dy, AWindow.width(), AWindow.height()).intersected(ADest.rect());
  // What clipping took from the target's left or top is skipped in the source too: with dx = -3
  // the copy starts 3 pixels further in.
  const int sx = AWindow.left() + target.left() - dx, sy = AWindow.top() + target.top() - dy;
  for (int y = 0; y < target.height(); ++y)
    std::memcpy(Line(ADest, target.top() + y) + target.left(), Line(ASource, sy + y) + sx,
                size_t(target.width()) * sizeof(QRgb));
}

std::unique_ptr<gif::TGIFImage> GifFromBytes(const QByteArray& bytes) {
  auto result = std::make_unique<gif::TGIFImage>();
  // QBuffer wants a pointer to a non-const array, and this one outlives the buffer's use.
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  result->LoadFromStream(buffer);
  return result;
}

// A stored picture as a GIF: a bitmap becomes a GIF of one frame.
std::unique_ptr<gif::TGIFImage> AsGif(const TDocPicture& picture) {
  if (picture.IsGif()) return GifFromBytes(picture.Data);
  auto result = std::make_unique<gif::TGIFImage>();
  // An empty picture gives a GIF without frames, which HasFrames reports as nothing to show.
  if (!picture.IsEmpty()) AddGifFrame(*result, picture.Bitmap, false, 30);
  return result;
}

bool HasFrames(const gif::TGIFImage* g) { return g && g->Images().Count() > 0; }

}  // namespace

// Copies page AIndex of a strip without clearing APage first, so dots the source doesn't cover
// keep what the caller put there.
void CopyPictureTile(QImage& APage, const QImage& ASource, int AIndex, bool AReverse) {
  const int pw = APage.width(), ph = APage.height(), sw = ASource.width(), sh = ASource.height();
  if (sw <= 0 || sh <= 0 || pw <= 0 || ph <= 0) return;
  EnsureRGB32(APage);
  const QImage src = AsRGB32(ASource);
  const bool wider = sw > pw, taller = sh > ph;
  // Too large both ways, the source is paged along the direction that needs more pages and cut off
  // in the other. For a 64x32 page and a 200x40 source, 40 x 64 = 2560 is less than 200 x 32 =
  // 6400, so it pages across and the lowest 8 rows are lost.
  if (wider && taller) {
    if (qint64(sh) * pw < qint64(sw) * ph)
      CopyWindow(APage, src, QRect(pw * AIndex, 0, pw, ph), 0, 0);
    else
      CopyWindow(APage, src, QRect(0, ph * AIndex, pw, ph), 0, 0);
  } else if (taller) {
    CopyWindow(APage, src, QRect(0, ph * AIndex, sw, sh - ph * AIndex), Centre(pw - sw), 0);
  } else if (!wider) {
    // Centred across as well, as the design screen shows it and as a taller picture is: a short single
    // line drawn at the left edge on the card stood in the middle of the preview.
    CopyWindow(APage, src, src.rect(), Centre(pw - sw), Centre(ph - sh));
  } else if (!AReverse) {
    CopyWindow(APage, src, QRect(pw * AIndex, 0, pw, sh), 0, Centre(ph - sh));
  } else {
    // Right-to-left text: the last page ends at the strip's right end, the first one is filled from
    // the right. A strip of whole pages has no partial page (d = 0); otherwise its first page would
    // be blank and its last one lost.
    const int d = (pw - sw % pw) % pw;
    // For sw = 150 and pw = 64, d is 42. Page 0 ends at column 22 and would start at -42, so
    // columns 0 to 21 go to dx = 42; page 1 takes 22 to 85 and page 2 takes 86 to 149.
    const int end = pw * (AIndex + 1) - d;
    int start = end - pw, dx = 0;
    if (start < 0) {
      start = 0;
      dx = d;
    }
    CopyWindow(APage, src, QRect(start, 0, end - start, sh), dx, Centre(ph - sh));
  }
}

// Must choose the same direction as CopyPictureTile, or pages would come out blank or be left
// unsent. A null rendering counts as one page, which then stays black.
int SubtitlePageCount(const QSize& ARendered, const QSize& AArea) {
  const qint64 W = ARendered.width(), H = ARendered.height(), w = AArea.width(), h = AArea.height();
  if (w <= 0 || h <= 0) return 1;
  // The test is the one in CopyPictureTile with its sides swapped: 200x40 in 64x32 gives 6400 >
  // 2560, so CeilDiv(200, 64) = 4 pages.
  if (W > w && H > h) return W * h > H * w ? CeilDiv(W, w) : CeilDiv(H, h);
  int n = w >= W ? 1 : CeilDiv(W, w);
  // Here the width already fits, so height alone decides: 100 rows in an area 32 high make 4
  // pages.
  if (H > h) n = CeilDiv(H, h);
  return n;
}

std::unique_ptr<gif::TGIFImage> AreaGifFromBase64(const QString& AText, int QR, int QG, int QB, const QSize& AArea,
                                                  int AScreenType) {
  const TDocPicture picture = Base64ToGraphic(AText);
  if (picture.IsEmpty()) return nullptr;
  const auto animation = AsGif(picture);
  // Inverted before fitting, while the frames still have their own size and colours.
  InvertGifLightBackground(*animation);
  return FitGifToArea(*animation, QR, QG, QB, AArea.height(), AArea.width(), AScreenType);
}

// Red is left alone; green and blue are decided separately. Since SetScreenType runs this, a green
// or blue value set before the screen type can be overwritten.
void ThresholdsFollowScreen(int AScreenType, uint8_t& QG, uint8_t& QB) {
  if (ScreenKeepsThreshold(dockey::ThresholdG, AScreenType)) QG = 187;
  if (ScreenKeepsThreshold(dockey::ThresholdB, AScreenType)) QB = 187;
}

// The values passed in serve as defaults for missing attributes, so a node without thresholds
// keeps the current ones.
void LoadThresholds(const IFreeNode& AFN, int AScreenType, uint8_t& QR, uint8_t& QG, uint8_t& QB) {
  const TThresholds t = ReadAreaThresholds(AScreenType, {QR, QG, QB}, [&](const QString& Key, int Kept) {
    // Clamped before the casts to a byte below, where a negative number would otherwise wrap to a
    // large threshold.
    return std::clamp(NodeIntDef(AFN, Key, Kept), 0, kMaxThreshold);
  });
  QR = uint8_t(t.R);
  QG = uint8_t(t.G);
  QB = uint8_t(t.B);
}

// Writes the block lengths of all pages first and then all page data, so the lengths are gathered
// aside until the last page is done. A GIF with frames wins over the subtitle flag, and a still
// bitmap is the last choice. Returns the pages packed, which for a GIF is its frame count.
int PackPictureContent(QByteArray& AStream, const QImage& ABitmap, gif::TGIFImage* AGif,
                       const TPictureContentArgs& AArgs) {
  const QRect& bound = AArgs.BoundRect;
  QStringList lengths;
  QByteArray pages;
  int count = 0;
  // Adds one page's planes to the common data. Compression takes the plane size as block size, so
  // with ScreenType 2 a page is packed in two halves; uncompressed content gets no lengths in
  // front.
  auto addPage = [&](const QImage& page) {
    QByteArray planes;
    EncodeBitPlanes(AArgs.ScreenType, page, bound, planes);
    planes.remove(0, kBitPlaneHeadSize);
    // One block per plane: the plane's rows, each widened to byte columns of the screen.
    if (AArgs.Compress && !planes.isEmpty()) RLECompressBlocks(planes, int(planes.size() / AArgs.ScreenType), lengths);
    pages += planes;
    ++count;
  };

  QImage page = BlackImage(bound.width(), bound.height());
  if (HasFrames(AGif)) {
    for (int i = 0; i < AGif->Images().Count(); ++i) {
      QImage frame = AsRGB32(AGif->Images()[i]->Bitmap());
      // Frames already reduced while being fitted to the area must not go through the thresholds a
      // second time.
      if (!AArgs.FramesReduced) ThresholdBitmap(frame, AArgs.QR, AArgs.QG, AArgs.QB, AArgs.ScreenType);
      // One page image serves all frames, so it is blacked out before each; otherwise dots the
      // next frame leaves uncovered would show the previous one.
      page.fill(0xFF000000u);
      DrawBitmapFit(page, frame);
      addPage(page);
    }
  } else if (AArgs.Subtitle) {
    // Subtitle pages go to the encoder without ThresholdBitmap, matching LoadFromXML, which reads
    // no thresholds for subtitles.
    for (int i = 0; i < AArgs.PageCount; ++i) {
      page.fill(0xFF000000u);
      CopyPictureTile(page, ABitmap, i, AArgs.Reverse);
      addPage(page);
    }
  } else {
    // A still bitmap is encoded as it is, without fitting; FitPictureToArea has to bring it to the
    // area's size beforehand.
    QImage picture = AsRGB32(ABitmap);
    ThresholdBitmap(picture, AArgs.QR, AArgs.QG, AArgs.QB, AArgs.ScreenType);
    addPage(picture);
  }

  const QString tooLong = LangText(QStringLiteral("提示框/点阵块过长"));
  for (const QString& length : std::as_const(lengths)) {
    // A block of 65535 bytes is the longest its 2-byte length can describe.
    CheckFieldFits(length.toLongLong(), 2, tooLong);
    WriteStreamValue(AStream, length.toUInt(), 2);
  }
  AStream += pages;
  return count;
}

// ---------------------------------------------------------------------------------------------------------------------

TPictureStream::TPictureStream() = default;
TPictureStream::~TPictureStream() = default;

void TPictureStream::SetScreenType(int Value) {
  TProgramShowItemPicStream::SetScreenType(Value);
  // Comes after the base call and again on each change of type, so green and blue follow the
  // screen before a node's own thresholds are read.
  ThresholdsFollowScreen(Value, FQValueG, FQValueB);
}

// Clamping keeps 300 at 255, where a plain cast to a byte would turn it into 44.
void TPictureStream::SetQValueR(int Value) { FQValueR = uint8_t(std::clamp(Value, 0, 255)); }
void TPictureStream::SetQValueG(int Value) { FQValueG = uint8_t(std::clamp(Value, 0, 255)); }
void TPictureStream::SetQValueB(int Value) { FQValueB = uint8_t(std::clamp(Value, 0, 255)); }

void TPictureStream::SetPicture(const QImage& ABitmap) {
  FBitmap = ABitmap;
  // Dropping the GIF matters because packing prefers one that has frames over the bitmap.
  FGif.reset();
  FGifReduced = false;
}

void TPictureStream::SetPicture(gif::TGIFImage& AGif) {
  auto copy = std::make_unique<gif::TGIFImage>();
  // Works on a copy, so the caller keeps its GIF and may change or free it afterwards.
  copy->Assign(&AGif);
  FGif = std::move(copy);
  FBitmap = QImage();
  FGifReduced = false;
}

int TPictureStream::GetPageCount() const {
  // Page count for tiling alone: a GIF also gets 1 here, and its real number of pages comes back
  // from PackPictureContent.
  if (FPicType != ptSubtitle) return 1;
  return SubtitlePageCount(FBitmap.size(), FBoundRect.size());
}

int TPictureStream::GetRenderMode() const {
  // Vertical text swaps the strips of a single line as it swaps those of continuous movement, as the
  // design screen lays it out: the card shows the pages the user saw.
  const int m = !FbContinue ? (FbLine ? 1 : 0) : FAnimate.AnimateStyle == kMoveUpEffect ? 2 : 1;
  // Maps 0 to 0, 1 to 2 and 2 to 1, so vertical text swaps the two strip modes and leaves mode 0
  // as it is.
  return FbHorizontalToVertical ? (3 - m) % 3 : m;
}

void TPictureStream::FitPictureToArea(const QImage& ABitmap) {
  QImage page = BlackImage(FBoundRect.width(), FBoundRect.height());
  QImage source = AsRGB32(ABitmap);
  // Done on the source before it is drawn, so the black margins of the page take no part in the
  // inversion.
  InvertLightBackground(source);
  DrawBitmapFit(page, source);
  SetPicture(page);
}

void TPictureStream::LoadFromXML(const IFreeNode& AFN) {
  // Kept in a member because CreateStream names the same area when packing fails later.
  FAreaName = NodeName(AFN);
  RunNamed(FAreaName, true, [&] {
    // Must come before the content: text layout and the remainder below depend on the effect
    // number read here.
    TProgramShowItemPicStream::LoadFromXML(AFN);
    if (FPicType != ptSubtitle) LoadThresholds(AFN, ScreenType(), FQValueR, FQValueG, FQValueB);
    for (int i = 0; i < AFN->ChildCount(); ++i) {
      const IFreeNode child = AFN->ChildNodes(i);
      if (child->NodeName().compare(dockey::Content, Qt::CaseInsensitive) == 0) LoadContent(AFN, child);
    }
  });
}

void TPictureStream::LoadContent(const IFreeNode& AFN, const IFreeNode& AContent) {
  switch (FPicType) {
    case ptPicture: {
      const TDocPicture picture = Base64ToGraphic(AContent->Text());
      if (picture.IsGif()) {
        const auto animation = GifFromBytes(picture.Data);
        // A picture area shows a still image, so an animation contributes its first frame.
        FitPictureToArea(HasFrames(animation.get()) ? AsRGB32(animation->Images()[0]->Bitmap()) : QImage());
      } else {
        FitPictureToArea(picture.Bitmap);
      }
      break;
    }
    case ptGif: {
      auto animation =
          AreaGifFromBase64(AContent->Text(), FQValueR, FQValueG, FQValueB, FBoundRect.size(), ScreenType());
      // Undecodable or empty content keeps whatever picture was there before.
      if (!animation) break;
      FGif = std::move(animation);
      FBitmap = QImage();
      FGifReduced = true;  // as the design screen shows it
      break;
    }
    case ptSubtitle: LoadSubtitle(AFN, AContent); break;
    case ptCoolWord: {
      // The cool-word editor keeps the area's animation in this file; without it one black page goes.
      const QString file = AppFolders::DataPath(CoolWordGifName(AFN->GetAttribute(dockey::ID)));
      if (!QFileInfo::exists(file)) break;
      auto animation = std::make_unique<gif::TGIFImage>();
      animation->LoadFromFile(file);
      FGif = std::move(animation);
      FBitmap = QImage();
      // This animation comes straight from the file, so its frames still need the thresholds when
      // they are packed.
      FGifReduced = false;
      break;
    }
  }
}

void TPictureStream::LoadSubtitle(const IFreeNode& AFN, const IFreeNode& AContent) {
  FbSaveByRVEHelper = NodeBool(AFN, dockey::RVESave);
  FbContinue = NodeBool(AFN, dockey::Continuous);
  if (FbContinue) {
    FInsertLength = NodeIntDef(AFN, dockey::HeadTailGap, 0);
    FbReverse = NodeIntDef(AFN, dockey::AnimateStyle, 0) == kRightToLeftEffect;
  }
  FbLine = NodeBool(AFN, dockey::SingleLine);
  FbHorizontalToVertical = NodeBool(AFN, dockey::Vertical);
  const int angle = NodeIntDef(AFN, dockey::Angle, 0);

  const int w = FBoundRect.width(), h = FBoundRect.height();
  TRichTextRenderArgs args;
  // Vertical text is laid out lying down and turned afterwards: a 64x32 area is rendered 32 wide
  // and 64 high, then rotated by 90 degrees.
  args.Width = FbHorizontalToVertical ? h : w;
  args.Height = FbHorizontalToVertical ? w : h;
  // Reads the continuous, single-line and vertical flags and the effect number, so those have to
  // be loaded by now.
  args.Mode = GetRenderMode();
  args.ForceReport = SubtitleByReport(FbSaveByRVEHelper);
  args.Percent = FInsertLength;
  args.Angle = angle;
  args.Tile = FbContinue;
  QImage rendered = RenderRichTextBase64(AContent->Text(), args);
  if (FbHorizontalToVertical && !rendered.isNull()) RotateBitmap(rendered, 90);
  // Keeps how much of the last page the text fills along its movement: 150 dots in a width of 64
  // leave 22, and whole pages leave 0. The size test also prevents a division by zero.
  if (FbContinue && w > 0 && h > 0)
    FValueLength = FAnimate.AnimateStyle == kMoveUpEffect ? rendered.height() % h : rendered.width() % w;
  SetPicture(rendered);
}

void TPictureStream::CreateStream() {
  // A changed compression setting rebuilds the content just while no piece has been delivered.
  // After that it stays fixed, since the card would otherwise receive pieces of two different
  // streams.
  if (FHasCreateStream && (FBuiltCompressed == Compress() || FCurrentPackNO > 0)) return;
  RunNamed(FAreaName, true, [&] {
    TPictureContentArgs args;
    args.Subtitle = FPicType == ptSubtitle;
    args.Reverse = FbReverse;
    args.Compress = Compress();
    args.PageCount = GetPageCount();
    args.QR = FQValueR;
    args.QG = FQValueG;
    args.QB = FQValueB;
    args.FramesReduced = FGifReduced;
    args.ScreenType = ScreenType();
    args.BoundRect = FBoundRect;
    QByteArray content;
    const int pages = PackPictureContent(content, FBitmap, FGif.get(), args);
    // The page count travels in one byte, so 256 pages fail here, before FStream is replaced.
    CheckFieldFits(pages, 1, LangText(QStringLiteral("提示框/页数超范围")));
    FStream = content;
    FContentPages = pages;
    // Divides the size of FStream, so it has to follow the assignment above.
    CalcPackCount();
    FBuiltCompressed = args.Compress;
  });
  // Set after the step has succeeded; when packing throws, the next call tries again.
  FHasCreateStream = true;
}

void TPictureStream::WriteBody(TMemoryStream& Stream) {
  // Comes first because the head below carries the packet count and the body the page count, both
  // known once the content is built.
  CreateStream();
  SetCommandID(kItemCommand);
  WritePieceHead(Stream, FProgramID, kDotContent, FBlockIndex);
  WriteByte(uint8_t(FContentPages));
  WriteByte(HasFrames(FGif.get()) ? 0x01 : 0x00);
  WriteAnimate(Stream);
  FBorder.WriteTo(Stream);
  WriteValue(0, 3);
  // Sends the remainder kept by LoadSubtitle for continuous movement and 0 for everything else.
  WriteValue(FbContinue ? uint32_t(FValueLength) : 0, 2);
  WriteNextPack(Stream);
}

void TPictureStream::AddSendRules(QStringList& Rules) {
  TProgramShowItemPicStream::AddSendRules(Rules);
  // Describes the fields in the order WriteBody produces them, starting with the command number.
  // The 3 zero bytes and the 2-byte remainder share the one rule of 5 bytes, and the last rule
  // covers the padded piece.
  Rules << QStringLiteral("1=N下发图片指令") << QStringLiteral("1=N当前图片所在节目的节目编号")
        << QStringLiteral("1=N节目属性标记 参考\"注3\"") << QStringLiteral("1=N当前图片所在分区号")
        << QStringLiteral("1=N分区下的内容数") << QStringLiteral("1=N第几条内容")
        << QStringLiteral("2=N一个图片内容的总包数") << QStringLiteral("2=N等于总包数减1时，为最后一包")
        << QStringLiteral("1=N一条内容（播放项）的总页数")
        << QStringLiteral("1=NGIF标记位0x00：图片/超文本 0x01：GIF动画。") << QStringLiteral("1=N动画方式")
        << QStringLiteral("1=N移动速度")
        << QStringLiteral("1=N显示内容结束后的停留时间，对于图片和超文本单位为S。对于GIF单位为MS。")
        << QStringLiteral("1=N环绕边框") << QStringLiteral("1=N边框特效") << QStringLiteral("1=N边框颜色")
        << QStringLiteral("3=N预留") << QStringLiteral("1=N环绕边框图案高度")
        << QStringLiteral("1=L环绕边框点阵数据长度") << QStringLiteral("1=S环绕边框点阵数据")
        << QStringLiteral("5=N预留") << QStringLiteral("1024=N内容");
}

}  // namespace tavrino
