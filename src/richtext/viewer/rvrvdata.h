#pragma once
#include <QPointer>
#include <QStringList>
#include <memory>

#include "richtext/document/rvanimator.h"
#include "richtext/viewer/rvctrldata.h"

class QObject;

namespace tavrino::rv {

class TCustomDaruZade;
class TRVDropSource;
class TRVSmartPopupButton;

// The document of a viewer: every question of the layout is answered from the owning control, and the
// document's notifications go to the control's callbacks. Root-only answers hold for the control's main
// document (rvflRoot in Flags); other documents ask their root as any document does.
class TDaruZadeRVData : public TRVControlData {
 public:
  explicit TDaruZadeRVData(TCustomDaruZade* daruZade);
  ~TDaruZadeRVData() override;

  TCustomDaruZade* DaruZade() const { return FDaruZade; }
  bool IsRoot();

  void Clear() override;
  // A root document's own cache, made on first request; other documents use their root's.
  TRVThumbnailCache* GetThumbnailCache() override;

  TRVOptions GetOptions() override;
  void SetOptions(TRVOptions value) override;
  TRVFOptions GetRVFOptions() override;
  void SetRVFOptions(TRVFOptions value) override;
  TRVRTFOptions GetRTFOptions() override;
  void SetRTFOptions(TRVRTFOptions value) override;
  TRVFWarnings GetRVFWarnings() override;
  void SetRVFWarnings(TRVFWarnings value) override;
  TRVFlags GetFlags() override;
  void SetFlags(TRVFlags value) override;
  QObject* GetParentControl() override;
  TRVStyle* GetRVStyle() override;
  TRVBackground* GetBackground() override;
  TCanvas* GetCanvas() override;
  int GetWidth() override;
  int GetHeight() override;
  int GetAreaWidth() override;
  int GetAreaHeight() override;
  int GetLeftMargin() override;
  int GetRightMargin() override;
  int GetTopMargin() override;
  int GetBottomMargin() override;
  int GetMinTextWidth() override;
  int GetMaxTextWidth() override;
  int GetHOffs() override;
  int GetVOffs() override;
  int GetRVDataExtraVOffs() override;
  void GetOrigin(int& left, int& top) override;
  void GetOriginEx(int& left, int& top) override { GetOrigin(left, top); }
  TRVVerticalAlign GetVerticalAlign() override;
  int GetVSmallStep() override;
  QString GetDelimiters() override;
  TRVBiDiMode GetBiDiMode() override;
  TRVRTFReaderProperties* GetRTFReadProperties() override;
  TRVFReaderStyleMode GetRVFTextStylesReadMode() override;
  TRVFReaderStyleMode GetRVFParaStylesReadMode() override;
  TCanvas* GetFormatCanvasEx(TCanvas* defCanvas) override;
  TRVDocParameters* GetDocParameters(bool allowCreate) override;
  TColor GetColor() override;
  TRVExtraDocumentList* GetExtraDocuments() override { return FExtraDocuments.get(); }

  bool GetWordWrap() override;
  int GetMaxLength() override;
  bool UseStyleTemplates() override;
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override;
  QString GetNoteText() override;
  QStringList* GetDocProperties() override;
  void DoStyleTemplatesChange() override;

  // Scrolling and the size of the document area.
  void SetDocumentAreaSize(int width, int height, bool updateH) override;
  // Keeps the vertical range at or below 32000 small steps.
  void AdjustVScrollUnits() override;
  void ScrollTo(int y, bool redraw) override;
  void HScrollTo(int x) override;

  // Hyperlinks and the control's callbacks.
  void ReadHyperlink(const QString& target, const QString& extras, TRVLoadFormat docFormat, int& styleNo,
                     TRVTag& itemTag, TRVRawByteString& itemName) override;
  void WriteHyperlink(int id, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat, QString& target,
                      QString& extras) override;
  QString GetURL(int id);
  // The jump is delivered after the current event has been handled, as a queued call.
  void DoJump(int id) override;
  void DoRVMouseMove(int id) override;
  void DoRVMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x, int y) override;
  void DoRVMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x, int y) override;
  bool IsAssignedRVDblClick() override;
  void DoRVDblClick(const TRVRawByteString& clickedWord, int styleNo) override;
  bool IsAssignedRVRightClick() override;
  void DoRVRightClick(const TRVRawByteString& clickedWord, int styleNo, int x, int y) override;
  void DoGetItemCursor(TCustomRVFormattedData* rvData, int itemNo, int& cursor) override;
  int GetNormalCursor() override;
  bool IsAssignedRVMouseUp() override;
  bool IsAssignedRVMouseDown() override;
  bool IsAssignedJump() override;
  bool IsAssignedCheckpointVisible() override;
  void DoCheckpointVisible(TRVCPInfo* checkpointData) override;
  TCPEventKind GetCPEventKind() override;
  QString GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) override;
  std::unique_ptr<TGraphic> ImportPicture(const QString& location, int width, int height, bool& invalid) override;
  std::unique_ptr<TGraphic> RVFPictureNeeded(const QString& itemName, TCustomRVItemInfo* item, int index1, int index2,
                                             bool pictureInsideRVF) override;
  QObject* RVFControlNeeded(const QString& itemName, const TRVTag& itemTag) override;
  TCustomImageList* RVFImageListNeeded(int imageListTag) override;
  QString SaveComponentToFile(const QString& path, QObject* saveMe, TRVSaveFormat saveFormat) override;
  bool SaveItemToFile(const QString& path, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat, bool unicode,
                      TRVRawByteString& text) override;
  void HTMLSaveImage(TCustomRVData* rvData, int itemNo, const QString& path, TColor backgroundColor,
                     QString& location, bool& doDefault) override;
  void SaveImage2(TCustomRVData* rvData, int itemNo, const TGraphic* graphic, TRVSaveFormat saveFormat,
                  const QString& path, const QString& imagePrefix, int& imageSaveNo, QString& location,
                  bool& doDefault) override;
  // The viewer writes the picture unless the owner supplied it.
  QString DoSavePicture(TRVSaveFormat documentSaveFormat, TCustomRVData* rvData, int itemNo,
                        const QString& imgSavePrefix, const QString& path, int& imgSaveNo, bool overrideFiles,
                        TColor currentFileColor, const TGraphic& gr) override;
  QString GetExtraHTMLCode(TRVHTMLSaveArea area, bool cssVersion) override;
  TRVAnsiString GetExtraRTFCode(TRVRTFSaveArea area, const void* obj, int index1, int index2,
                                bool inStyleSheet) override;
  TRVAnsiString GetExtraDocXCode(TRVDocXSaveArea area, const void* obj, int index1, int index2) override;
  void AfterAddStyle(TCustomRVInfo* styleInfo) override;
  bool IsAssignedOnProgress() override;
  void DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percentDone) override;
  QString GetParaHTMLCode(TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion) override;
  void ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                  TCustomRVData* rvData) override;
  void ControlAction2(TCustomRVData* rvData, TRVControlAction action, int itemNo, QObject*& control) override;

  // Dragging: the root document answers, for the points of the control's client area.
  bool CanStartDragging();
  bool CanStartDrag() override;
  void InitDragging(int x, int y) override;
  bool IsDragThresholdExceeded(int x, int y) override;
  bool IsDragDistanceReached(int x, int y) const;
  bool IsDragging() override;
  void BeginOleDrag() override;
  bool PrepareOleDrag(QObject*& dropSource, int& effects) override;
  void FinishOleDrag(bool moveDone) override;
  // Renders the selection through the drag's source, each format when a drop asks for it.
  QMimeData* CreateDragData() override;
  // The source of the drag that started here and still runs; null otherwise.
  TRVDropSource* DropSource();


  // Extra documents: made empty on first access; setting copies, null clears.
  TRVExtraDocumentList* GetExtraDocumentsList();
  void SetExtraDocumentsList(const TRVExtraDocumentList* value);

  // Painting and selection answered by the control.
  bool IsControlFocused() override;
  bool IsControlEnabled() override;
  bool IsControlDestroying() override;
  void Invalidate() override;
  // The whole client area is painted again.
  void Refresh() override;
  TRVInvalidateTarget* GetInvalidateTarget() override;
  void DoDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) override;
  void DoSelect() override;
  // The control's OnCopy adds its formats to what is copied.
  void DoCopy(QMimeData& data) override;
  bool IsAssignedCopy() override;
  void DoOnSelection(bool) override { ResetAniBackground(); }

  // Animators of the document's animated pictures; the list is made on demand. A document that is not a root
  // (an open cell's editor) animates on its absolute root's list, as its root allows.
  bool AllowAnimation() override;
  void InsertAnimator(TRVAnimator*& animator) override;
  void ResetAniBackground() override;
  TRVAnimatorList* AnimatorList() const { return FAnimatorList.get(); }
  // Frees every animator and the list.
  void DestroyAnimators();
  bool FPlayingAnimation = false;
  // The animator's picture in client coordinates, empty when it is out of view.
  QRect AnimatorClientRect(TRVAnimator& animator);
  // A rectangle of data (this document or one inside it) in this root document's coordinates, as
  // DocumentToClient takes them: turned as drawn, without this document's vertical alignment, which
  // GetVOffs carries.
  QRect RectInRootDocument(TCustomRVFormattedData& data, QRect r);

  // The font metrics cache of one formatting pass.
  void CreateFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas) override;
  TRVFontInfoCache* GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas, TCustomRVFormattedData* rvData) override;
  void DestroyFontInfoCache(TRVFontInfoCache*& cache) override;

  // The sub-document (a table cell) the control's selection and editing go to, and the item holding it;
  // its editor is the control's in-place editor.
  TCustomRVData* GetChosenRVData() override;
  TCustomRVItemInfo* GetChosenItem() override { return FChosenItem; }
  void AssignChosenRVData(TCustomRVFormattedData* rvData, TCustomRVItemInfo* item) override;
  void SilentReplaceChosenRVData(TCustomRVFormattedData* rvData) override;
  void UnassignChosenRVData(TCustomRVFormattedData* rvData) override;
  QWidget* GetInplaceEditor() override;
  void DestroyInplaceEditor() override;
  // An open cell editor is a control of its own: the selection is its editor's, where that editor stands.
  QRect GetSelectionRect() override;
  // The in-place editor's document follows the renumbered styles.
  void AfterDeleteStyles(TRVDeleteUnusedStylesData& data) override;

  void SetControlHint(const QString& hint) override;
  // The control's Cursor.
  void SetCursor(int cursor) override;
  // The hint the control shows; the application's tooltip is the custom hint object here.
  QString ShownHint() const { return FShownHint; }
  int HintShows() const { return FHintShows; }

  // The smart popup button of a root document, placed beside its item.
  QPointer<TRVSmartPopupButton> FSmartPopupButton;
  void FreeSmartPopupButton();
  void SetSmartPopupCoords();
  void AdjustSpecialControlsCoords(TCustomRVFormattedData* rvData) override;

 private:
  TCustomDaruZade* FDaruZade;
  TCustomRVFormattedData* FChosenRVData = nullptr;
  TCustomRVItemInfo* FChosenItem = nullptr;
  std::unique_ptr<TRVAnimatorList> FAnimatorList;
  void FrameChanged(TRVAnimator& animator);
  std::unique_ptr<TRVExtraDocumentList> FExtraDocuments;
  TRVFontInfoCache* FFontInfoCache = nullptr;  // owned
  std::unique_ptr<TRVThumbnailCache> FThumbnailCache;
  int FClickX = 0, FClickY = 0;
  QObject* FDropSource = nullptr;  // owned by the drag
  std::unique_ptr<TRVDropSource> FOwnDropSource;
  QString FShownHint;
  int FHintShows = 0;
};

}  // namespace tavrino::rv
