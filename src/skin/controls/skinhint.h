#pragma once
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/canvas.h"
#include "skin/base/skinvalues.h"
#include "skin/data/objectrecords.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {
class TCustomImageList;
}

namespace tavrino::skin {

class TbsSkinData;
class TbsSkinHint;

// The hint window: the text in a plain framed box in the hint colours, or on the skin's hint picture;
// with a bold title and an image beside the text in the extended layout. Never takes the focus; fades in
// when its hint component asks for it.
class TbsSkinHintWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TbsSkinHintWindow(QWidget* AParent = nullptr);
  ~TbsSkinHintWindow() override;

  // Shows AHint with its top-left corner at Rect's (its size is ignored).
  void ActivateHint(const TRect& Rect, const QString& AHint);
  void ActivateHintEx(const TRect& Rect, const QString& AHintTitle, const QString& AHint, int AImageIndex,
                      rz::TCustomImageList* AImageList);
  // Centred on ARect, below it or above it.
  void ActivateHintFromRect(const TRect& ARect, const QString& AHint, bool ATop);
  // Hides the window and moves it to the screen origin.
  void HideHint();

  const QString& Caption() const { return FCaption; }
  TRect NewClRect;
  TPoint NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint;
  bool AExtendedStyle = false;
  // Whether a fade runs.
  bool Fading() const;
  // The form whose monitor's work area the hint keeps to: the active form, else the application's main
  // form while it is visible; none keeps it to the whole screen.
  QWidget* ReferenceForm() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Takes the active hint's skin and font and the text to show; returns a canvas measuring in that
  // font, or null when no hint is active.
  std::unique_ptr<TCanvas> Prepare(const QString& AHint);
  void ShowHintAt(int X, int Y);
  void ReplaceLineSeparators(QString& S) const;
  void CalcHintSize(TCanvas& Canvas, const QString& Text, int& W, int& H);
  void CalcHintSizeEx(TCanvas& Canvas, const QString& Text, const QString& AHintTitle, int AImageIndex,
                      rz::TCustomImageList* AImageList, int& W, int& H);
  void AddSkinFrame(int& W, int& H);
  void FitToSkin(int& W, int& H);
  static QSize TitleSize(TCanvas& Canvas, const QString& Title);
  void SetHintRegion();
  void PaintGround(QImage& B);
  void PaintText(QImage& B);
  void PaintExtended(QImage& B);
  void FadeStep();
  void SetOpacity(int Alpha);

  QPointer<TbsSkinHint> FspHint;
  QPointer<TbsSkinData> FSD;
  // The skin's hint record and picture as this showing was measured and shaped with: the window paints
  // from them until the next showing, whatever happens to the skin meanwhile.
  bool FSkinned = false;
  TbsDataSkinHintWindow FRecord;
  QImage FPicture;
  TCanvasFont FFont;
  QString FCaption;
  std::optional<QRegion> FRgn;
  bool FOldAlphaBlend = false;
  int FOldAlphaBlendValue = 255;  // the opacity the window has: a new window is opaque
  int FFadeValue = 0, FFadeStep = 1, FFadeTarget = 255;
  std::unique_ptr<TTimer> FFadeTimer;
};

// Replaces the application's hints by skinned ones, feeds them the title and image that skinned
// controls carry, and shows hints of its own at a point, at the cursor after the hint pause, or next to a
// rectangle. While one component is active (the first active one created), the application's tool tips
// go through its hint window; when the last component goes, the platform's tool tips come back.
class TbsSkinHint : public QObject {
  Q_OBJECT
 public:
  explicit TbsSkinHint(QObject* AOwner = nullptr);
  ~TbsSkinHint() override;

  // The application's hint timing.
  static int HintPause;      // before a delayed hint shows
  static int HintHidePause;  // before a shown hint goes
  // The window that shows the application's hints, while a component exists.
  static TbsSkinHintWindow* ApplicationHintWindow();
  // The first active component, whose settings every hint window takes.
  static TbsSkinHint* FindActiveSkinHint();

  bool Active() const { return FActive; }
  // Activating one component deactivates the others.
  void SetActive(bool Value);
  TbsSkinData* SkinData() const;
  void SetSkinData(TbsSkinData* Value);
  bool AlphaBlend = false;
  int AlphaBlendValue = 0;
  bool AlphaBlendAnimation = false;
  TCanvasFont DefaultFont;
  bool UseSkinFont = true;
  // Each occurrence in a hint text becomes a line break.
  QString LineSeparator = QStringLiteral("@");
  // After the component's own handling of an application hint; may change the text or refuse it.
  std::function<void(QString& HintStr, bool& CanShow, QWidget* Control)> OnShowHint;

  void ActivateHint(QPoint P, const QString& AHint);
  void ActivateHintEx(QPoint P, const QString& AHintTitle, const QString& AHint, int AImageIndex,
                      rz::TCustomImageList* AImageList);
  void ActivateHint2(const QString& AHint);
  void ActivateHintEx2(const QString& AHintTitle, const QString& AHint, int AImageIndex,
                       rz::TCustomImageList* AImageList);
  void ActivateHint3(const TRect& AFromRect, const QString& AHint, bool ATop);
  void HideHint();
  bool IsVisible() const;
  // How far below the cursor's hot spot a hint starts: the cursor height.
  int GetCursorHeightMargin() const { return 32; }
  TbsSkinHintWindow* HintWindow() const { return HW.get(); }

  // The hint being shown.
  QString FHintTitle;
  int FHintImageIndex = 0;
  QPointer<rz::TCustomImageList> FHintImageList;

  // The application's hint handler: takes the title and image of a skinned control.
  void AppShowHint(QString& HintStr, bool& CanShow, QWidget* Control);

 private:
  enum class TPending { None, Hint, HintEx, FromRect, Hide };
  void StartTimer(TPending What, int Interval);
  void TimerTick();
  void ShowAtCursor(bool Extended);

  bool FActive = true;
  QPointer<TbsSkinData> FSD;
  std::unique_ptr<TbsSkinHintWindow> HW;
  std::unique_ptr<TTimer> HintTimer;
  TPending FPending = TPending::None;
  QString HintText;
  TRect FromRect;
  bool Top = false;
};

}  // namespace tavrino::skin
