#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "gif/gifimage.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/screen/effectregistry.h"
#include "platform/base/colors.h"

namespace tavrino {

class TLEDBackGround;
class TLEDBorder;
class TLEDCanvas;
class TLEDScreen;
class TMMTimer;

enum TLEDAlign { laNone, laTop, laBottom, laLeft, laRight, laCenter };

// An area on a simulated screen: its rectangle in dots, border, background, content cut into pages,
// the page on show as LED dots, and the entry effect with the timer that drives it. An area never
// paints by itself; it asks its screen to repaint.
class TLEDElement {
 public:
  TLEDElement();
  virtual ~TLEDElement();
  TLEDElement(const TLEDElement&) = delete;
  TLEDElement& operator=(const TLEDElement&) = delete;

  // Links the area to its screen before Create runs; the size becomes 1 x 1 without notifications.
  void SetLEDScreen(TLEDScreen* AValue);
  TLEDScreen* LEDScreen() const { return FLEDScreen; }

  // Runs once the area is on its screen's list: makes the timer, pictures, border and background.
  virtual void Create();
  // Area kinds rebuild their content here; the base restarts the effect outside preview.
  virtual void RefreshBitmap();
  virtual void ResetPage();
  virtual void PreviewChanged(bool AValue);
  virtual void DoResize();
  virtual void DoResizeEnd();
  virtual void DoMove();
  virtual void DoMoveEnd();
  virtual void Paint();
  virtual bool IsGif() const { return false; }

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int AValue);
  void SetTop(int AValue);
  void SetWidth(int AValue);
  void SetHeight(int AValue);

  int BorderSize() const;
  QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }
  QRect ClientRect() const;
  int ClientLeft() const { return FLeft + BorderSize(); }
  int ClientTop() const { return FTop + BorderSize(); }
  int ClientWidth() const;
  int ClientHeight() const;
  bool hasValidRect() const { return ClientWidth() >= 1 && ClientHeight() >= 1; }
  // The outer rectangle in pixels of the screen control.
  QRect ShowRect() const;
  // Pulls the area into the screen's client area; true when anything changed.
  bool AdaptSize();
  // Places a new area in the first free space of the screen.
  void AutoFindPosition();

  // The whole content: GIF frames for GIF areas, else the content bitmap.
  const QImage& BmpShow() const { return FBmpShow; }
  gif::TGIFImage& GifShow() const { return *FGifShow; }
  void SetSourceGraphic(const QImage& AValue);
  // A GIF area takes a copy of every frame; other areas take the composed picture.
  void SetSourceGraphic(gif::TGIFImage& AValue);

  int PageCount() const;
  int ActivePageIndex() const { return FActivePageIndex; }
  void SetActivePageIndex(int AValue);
  const QImage& ActivePage() const { return FActivePage; }
  // The page as LED dots at the screen's dot size. It is made when first asked for: drawing needs
  // only the dots (see DrawMatrix), and the enlarged picture of a large area is large.
  const QImage& MartrixBitmap() const;
  // Effects paint over the dot image after the frame went in (the bars of the reveal effects).
  QImage& MartrixBitmap();

  // The page drawn as LED dots in its own colours.
  void SendToMartrix(const QImage& ABitmap);
  // Wrapped text in pages of the client height (only for an area of some size); lines cropped to
  // their lit content; a picture drawn as dots at the screen's dot size into the matrix bitmap.
  void BuildMatrixTextWrap(QImage& ABitmap, int AWidth, const QString& AText, const QString& AFont,
                           TColor ForeColor, TColor BackColor);
  void BuildMatrixTextLine(QImage& ABitmap, const QString& AText, const QString& AFont, TColor ForeColor,
                           TColor BackColor);
  void BuildMatrixBitmap(const QImage& AGrapicSource, TColor ForeColor, TColor BackColor, bool DrawColor);
  // The dots on show built again at the screen's dot size, after a zoom: in preview they are an
  // effect's frame (or a whole scrolling content), which the page alone would not give back.
  void RebuildMatrix();
  int GetTextMatrixWidth(const TLEDCanvas& ACanvas, const QString& Text) const;
  int GetTextMatrixHeight(const TLEDCanvas& ACanvas, const QString& Text) const;

  // Copies ASource into the client area of the screen's back buffer, shifted by (X, Y) pixels, black
  // left out.
  void Draw(int X, int Y, const QImage& ASource);
  // Draw of MartrixBitmap, from the dots while it is as built.
  void DrawMatrix(int X, int Y);
  // Copies ASourceRect of ASource stretched into ADestRect of the back buffer, black left out.
  void DrawRect(const QRect& ADestRect, const QImage& ASource, const QRect& ASourceRect);
  // The client area in pixels of the screen control.
  QRect ClientPixelRect() const;
  // The pixels the screen redraws for this area: its rectangle with outline and handles.
  QRect PaintExtent() const;
  // The screen's back buffer; none without a screen.
  QImage* Canvas() const;

  // Bytes of one bit plane of the client area widened to byte columns.
  int GetClientRectSize() const;
  // Storage estimate in KB, at least 1.
  int GetElementSize() const;
  int getSaveBmpType() const;

  int AnimateStyle() const { return FLEDAnimateStyle; }
  void SetAnimateStyle(int AValue);
  int AnimateSpeed() const;
  void SetAnimateSpeed(int AValue);
  int StaySeconds() const { return FStaySeconds; }
  void SetStaySeconds(int AValue) { FStaySeconds = AValue; }
  TLEDAlign HAlign() const { return FHAlign; }
  TLEDAlign VAlign() const { return FVAlign; }
  void SetHAlign(TLEDAlign AValue);
  void SetVAlign(TLEDAlign AValue);
  IAnimateIntf* AnimateIntf() const { return FAnimateIntf.get(); }

  void DoAnimateTimer();
  void DrawAnimation();
  void SetElementPreview(bool AValue);
  bool IsPreview() const;

  const QString& GUID() const { return FGUID; }
  void SetGUID(const QString& AValue) { FGUID = AValue; }

  TLEDBorder& LEDBorder() const { return *FLEDBorder; }
  TLEDBackGround& BackGround() const { return *FBackGround; }
  TMMTimer& AMTimer() const { return *FAMTimer; }

  bool FbContinue = false;  // content runs continuously instead of in pages
  bool FisLine = false;     // content is one line
  bool FbHtoV = false;      // continuous content runs in the other direction

 protected:
  TLEDScreen* FLEDScreen = nullptr;
  int FActivePageIndex = 0;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  QImage FBmpShow;
  std::unique_ptr<gif::TGIFImage> FGifShow;
  int FLEDAnimateStyle = -1;
  TLEDAlign FHAlign = laNone, FVAlign = laNone;
  QString FGUID;
  int FStaySeconds = 0;
  TAnimateIntfPtr FAnimateIntf;
  QImage FActivePage;

 private:
  friend class TLEDScreen;
  void CutPage(int AIndex);
  int DotSize() const;

  std::unique_ptr<TMMTimer> FAMTimer;
  std::unique_ptr<TLEDBorder> FLEDBorder;
  std::unique_ptr<TLEDBackGround> FBackGround;
  void MakeMatrixBitmap() const;

  QRect FPaintedRect;  // where the screen drew this area last
  mutable QImage FMartrixBitmap;
  // FMartrixBitmap at one pixel a dot, while FMartrixBitmap is still to be made from it or its key
  // shows it unchanged since.
  TMatrixDots FMatrixDots;
  mutable bool FMatrixPending = false;
  mutable qint64 FMatrixDotsKey = 0;
  // What the dots on show were built from, for RebuildMatrix.
  struct {
    QImage Source;
    TColor Fore = 0, Back = 0;
    bool DrawColor = true;
  } FMatrixFrom;
};

}  // namespace tavrino
