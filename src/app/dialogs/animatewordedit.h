#pragma once
// The cool-word editor: a rich-text editor with its own small toolbar, an effect chooser and a preview
// that plays the GIF the chosen effect makes of the text. The main window embeds it borderless in its
// cool-word page; a double-click on the preview turns it into a modal dialog for editing.
#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <atomic>
#include <functional>
#include <memory>

#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/render/txtinfo.h"
#include "platform/base/colors.h"
#include "platform/base/freenode.h"

class QIODevice;
class QLabel;

namespace tavrino {

class TBackgroundWork;
class TEventNotify;
class TRichEditHost;
class TTimer;
struct TStyleControls;

namespace gif {
class TGIFImage;
}
namespace rv {
class TDaruZadeEdit;
class TRVStyle;
}  // namespace rv
namespace rz {
class TColorBox;
class TRzComboBox;
class TRzLabel;
class TRzPanel;
class TRzSpinEdit;
class TRzToolButton;
class TRzToolbar;
}  // namespace rz

// The area a rebuild is for, as the main window finds it by its identity; no element while another
// program of its screen is shown.
struct TCoolWordTarget {
  IFreeNode Area;
  TLEDAnimateWord* Element = nullptr;
};

// One finished rebuild: what it was made of and the GIF it gave.
struct TCoolWordBuild {
  QString Key;             // the area's identity
  int ModeIndex = 0;       // position in the effect list
  TGifMode Mode{};
  QByteArray Document;     // the editor's document (RVF) as it was when the rebuild began
  std::shared_ptr<gif::TGIFImage> Gif;
  QImage Bitmap;           // the drawn word
};

// The frames of the effect for a drawn word; touches only its arguments, so it runs on any thread.
// AProgress hears the share done (0 to 99) and answers false to stop the build.
std::unique_ptr<gif::TGIFImage> BuildWordGif(const QImage& ABitmap, TTxtInfo& AInfo, TGifMode AMode, int AWidth,
                                             int AHeight, const std::function<bool(int Percent)>& AProgress = {});
// The animation the editor builds of a stored (packed) document for a room of AWidth by AHeight; none
// for a document holding anything but text, as the editor builds none of it. Fails as the loading does.
std::unique_ptr<gif::TGIFImage> BuildStoredWordGif(const QByteArray& APacked, TGifMode AMode, int AWidth,
                                                   int AHeight);
// A deep copy of a layout, for work on another thread.
std::unique_ptr<TTxtInfo> CloneTxtInfo(const TTxtInfo& AInfo);

class TfrmAnimateWord : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAnimateWord(QWidget* parent = nullptr);
  ~TfrmAnimateWord() override;

  // The area size in dots; the preview takes it times FSize.
  int ShowWidth() const { return FShowWidth; }
  int ShowHeight() const { return FShowHeight; }
  void SetShowWidth(int Value);
  void SetShowHeight(int Value);

  // Rebuilds FGif from the editor's text here and now; a document holding anything but text keeps the
  // previous GIF.
  void BuildGifAndShow(TGifMode AMode);
  void LoadLanguage();

  // ---- document storage (the packed form: little-endian length, then the RVF deflated at level 1)
  // Appends the document at the stream's position.
  void SaveWordDocument(QIODevice& AStream, bool APacked);
  // An empty or missing stream clears the editor. Data that does not unpack or load fails with its
  // message and leaves the editor as it was.
  void LoadWordDocument(QIODevice* AStream, bool APacked);
  QByteArray DocumentRVF();
  // The effect list's position, and the effect with it.
  void SetModeIndex(int Index);
  int ModeIndex() const;
  static QByteArray PackWordStream(const QByteArray& ARVF);
  static QByteArray UnpackWordStream(const QByteArray& APacked);

  // ---- embedding and the dialog
  // Borderless and filling the parent, following its size.
  void Embed(QWidget* AParent);
  bool Embedded() const { return FEmbedded; }
  // Double-click on the embedded preview: the editing dialog, modally; embedded again afterwards.
  void ImgShowDblClick();
  // Runs the dialog; tests answer in place of the modal loop.
  std::function<int(QDialog&)> DialogRunner;

  // ---- the main window's side
  // The area of an identity, as the main window finds it; none when it is gone or no cool word.
  std::function<TCoolWordTarget(const QString& Key)> FindArea;
  // A rebuild was stored in its area's "WordGifShow"; also called without a GIF (Build.Gif empty) for a word
  // that holds pictures or tables, whose text and effect still go to the area.
  std::function<void(const IFreeNode& Area, TLEDAnimateWord* Element, const TCoolWordBuild& Build)>
      FOnWordAnimateChange;
  // The area whose document the editor holds; edits rebuild for it.
  void SetAreaKey(const QString& Key) { FAreaKey = Key; }
  const QString& AreaKey() const { return FAreaKey; }
  // A rebuild still waiting for its quiet time starts now, for the area it was started for.
  void FlushRebuild();
  // As FlushRebuild, then waits until every rebuild under way has reached its area: the text of an edit
  // reaches the area only with its GIF, so a save must not run ahead of it.
  void FinishRebuilds();
  // The GIF the preview plays, as the area stored it (none: the preview goes black).
  void SetGif(std::unique_ptr<gif::TGIFImage> AGif);

  // ---- state
  gif::TGIFImage& Gif() const { return *FGif; }
  const QImage& Bmp() const { return FBmp; }
  TTxtInfo& AllInfo() { return FAllInfo; }
  TGifMode Mode() const { return FMode; }
  int Speed() const { return FSpeed; }
  int Step() const { return FStep; }
  int Count() const { return FCount; }
  bool IsPlay() const { return FIsPlay; }
  int WaiteTime() const { return FWaiteTime; }
  // The rebuilds run here, off the main thread.
  TBackgroundWork* FWordWork = nullptr;

  // ---- handlers
  void ShowWordFrame(int N);
  void tmrShowTimer();
  void tmrRveChangeTimer();
  void RveChange();
  void cboAnimateModeChange();
  void BtnPlayClick();
  void BtnPauseClick();
  void BtnSkipBackwardClick();
  void BtnRewindClick();
  void BtnFastForwardClick();
  void BtnSkipForwardClick();
  void BtnZoomInClick();
  void BtnZoomOutClick();
  void BtnViewClick();
  void seAnimateSpeedChange();
  void edtWaitTimeChange();
  void RzbtnOkClick();
  void RzbtnEditorClick() {}
  void btnApplyParaClick(int Code);
  void btnApplyTextClick(int Code);

  rz::TRzToolbar* RzToolbar1;
  rz::TRzToolButton *BtnView, *BtnZoomIn, *BtnZoomOut, *BtnPlay, *BtnPause, *BtnSkipBackward, *BtnRewind,
      *BtnFastForward, *BtnSkipForward, *RzbtnEditor, *RzbtnOk;
  rz::TRzLabel *lbFrameShow, *lbSpeedShow, *lbWaitTIme, *lbSec, *lbAnimateSpeed;
  rz::TRzSpinEdit *edtWaitTime, *seAnimateSpeed;
  QLabel* ImgShow;
  // Progress of a rebuild running off the main thread.
  rz::TRzLabel* lbBuilding;
  rz::TRzPanel* plRve;
  rz::TRzToolbar* RzToolbar2;
  rz::TRzToolButton *BtnLeftJustify, *BtnCenterJustify, *BtnRightJustify, *BtnJustify, *BtnBold, *BtnItalic,
      *BtnUnderline;
  rz::TRzLabel *lbAnimateMode, *lbfont, *lbLine;
  rz::TRzComboBox *cboAnimateMode, *cboFonts, *cboFontSizes, *cboFontInterval, *cboLineInterval;
  rz::TColorBox* cbFontColor;
  rv::TDaruZadeEdit* Rve;
  rv::TRVStyle* rvs;
  std::unique_ptr<TTimer> tmrShow, tmrRveChange;
  TEventNotify* Event1;
  QPointer<QWidget> OldParent;
  QRect FormRect;
  QString FwsFrameSec;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  void CreateToolbars();
  void FillLists();
  void LayoutControls();
  void UpdateSpeedShow();
  void StartRebuild();
  void Deliver(TCoolWordBuild Build, std::unique_ptr<TTxtInfo> Info);
  void ShowFrames();
  TStyleControls StyleControls() const;
  void StyleConversion(int StyleNo, int UserData, int& NewStyleNo);
  void ParaStyleConversion(int StyleNo, int UserData, int& NewStyleNo);
  void FollowTextStyle();
  void FollowParaStyle();
  void UpdateToolBarState();
  bool IsAllTextItems() const;
  void KeepRVSUnicode();

  std::unique_ptr<TRichEditHost> FHost;
  int FCount = 0;
  std::shared_ptr<gif::TGIFImage> FGif;
  QImage FBmp;
  TGifMode FMode{};
  TTxtInfo FAllInfo;
  int FWaiteTime = 0;
  bool FIsWaiting = false;
  uint32_t FLastTime = 0;
  int FStep = 0;
  int FSize = 1;
  bool FIsPlay = true;
  int FSpeed = 10;
  int FShowWidth = 64, FShowHeight = 32;
  bool FEmbedded = false;
  bool FUpdating = false;
  // The area the editor's document belongs to, and the one a rebuild waiting for its quiet time is for.
  QString FAreaKey, FPendingKey;
  // Per area, the rebuilds started and the edits made; a rebuild whose number is no longer its area's
  // count stops.
  std::shared_ptr<std::atomic<int>> SerialOf(const QString& Key);
  QHash<QString, std::shared_ptr<std::atomic<int>>> FSerials;
  // The font a style falls back to where a box has no entry for its value.
  struct TCurFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 10;
    TColor Color = clRed;
    TColor BackColor = clBlack;
  } CurFont;
};

}  // namespace tavrino
