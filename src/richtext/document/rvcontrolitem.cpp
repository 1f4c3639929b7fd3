/*
 * Keeps live Qt widgets as items of a rich text document and streams them to and from RVF. A
 * registry maps stored class names to factories and property handlers; the component functions use
 * it to turn a widget into bytes or hex and back. The item owns its widget unless marked shared,
 * reports its size to the layout, and follows the layout by moving, resizing and showing it. When
 * the item leaves the document, the widget is hidden and detached from its parent, then attached
 * again on return. Printing draws a picture of the widget, while text exports ask the application
 * for a replacement.
 */
#include "richtext/document/rvcontrolitem.h"

#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/base/componentstream.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvclasses.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvctrlimage.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvmultidraw.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Dynamic Qt property in which AdjustInserted keeps the vertical place the layout gave the
// control.
const char* const kTagProperty = "rvTag";
// Dynamic Qt property with the registered name a control was made by. It tells apart two
// registrations that share one widget class.
const char* const kClassProperty = "rvClassName";

// The list is built on first use, so a registration made from another file's static initialiser
// finds it ready.
std::vector<TRVControlClass>& ControlClasses() {
  static std::vector<TRVControlClass> classes;
  return classes;
}

// Inserted controls live in the client area, where the document's client coordinates place them.
QWidget* ParentWidget(TCustomRVData* rvData) { return rvData ? RVClientWidget(rvData->GetParentControl()) : nullptr; }

// Bounds every control streams; the limits keep a damaged stream from asking for huge windows.
constexpr int64_t kMaxPosition = 32767, kMaxSize = 16384;

// Applies one property that every control has. False means the name is not handled here and its
// value is still unread, so the caller must read or skip it. Bounds arrive one at a time, so each
// branch keeps the other coordinate or dimension as it is.
bool ReadCommonProperty(QWidget& control, TComponentReader& r, QByteArrayView name) {
  if (name.compare("Left", Qt::CaseInsensitive) == 0) {
    control.move(int(r.ReadInteger(name, -kMaxPosition, kMaxPosition)), control.y());
  } else if (name.compare("Top", Qt::CaseInsensitive) == 0) {
    control.move(control.x(), int(r.ReadInteger(name, -kMaxPosition, kMaxPosition)));
  } else if (name.compare("Width", Qt::CaseInsensitive) == 0) {
    control.resize(int(r.ReadInteger(name, 0, kMaxSize)), control.height());
  } else if (name.compare("Height", Qt::CaseInsensitive) == 0) {
    control.resize(control.width(), int(r.ReadInteger(name, 0, kMaxSize)));
  } else if (name.compare("Enabled", Qt::CaseInsensitive) == 0) {
    control.setEnabled(r.ReadBoolean(name));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// A class registered again under the same spelling replaces its entry in place and keeps its
// position, which matters to searches that depend on order.
void RegisterRVControlClass(TRVControlClass controlClass) {
  for (TRVControlClass& entry : ControlClasses())
    if (entry.ClassName == controlClass.ClassName) {
      entry = std::move(controlClass);
      return;
    }
  ControlClasses().push_back(std::move(controlClass));
}

// Ignores case and returns the first match. The pointer leads into the registry's vector, so use
// it before the next registration, which may move the entries.
const TRVControlClass* FindRVControlClass(QByteArrayView className) {
  for (const TRVControlClass& entry : ControlClasses())
    if (className.compare(entry.ClassName, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}

const TRVControlClass* FindRVControlClassOf(const QWidget& control) {
  // A control made by name keeps its class; for others the latest registration of their widget class wins.
  if (const QVariant made = control.property(kClassProperty); made.isValid())
    if (const TRVControlClass* cls = FindRVControlClass(made.toByteArray())) return cls;
  const std::vector<TRVControlClass>& classes = ControlClasses();
  // Goes from the widget's own class up to its bases, so the nearest registered ancestor is taken.
  // For a widget of an unregistered subclass of QPushButton, a QPushButton entry is found before a
  // QWidget one.
  for (const QMetaObject* meta = control.metaObject(); meta; meta = meta->superClass())
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
      if (it->Meta == meta) return &*it;
  return nullptr;
}

// Returns null for an unregistered name or an entry without a factory. The caller owns the result.
std::unique_ptr<QWidget> CreateRVControl(QByteArrayView className) {
  const TRVControlClass* cls = FindRVControlClass(className);
  std::unique_ptr<QWidget> control = cls && cls->Create ? cls->Create() : nullptr;
  // Stores the registry's spelling rather than the requested one, so a later save writes the
  // registered name.
  if (control) control->setProperty(kClassProperty, cls->ClassName);
  return control;
}

// Writes the signature, the header, the bounds, the class's own properties and then two list ends.
// LoadComponentFromBytes reads in this same order, so a change here needs its counterpart there.
QByteArray SaveComponentToBytes(const QWidget& control) {
  const TRVControlClass* cls = FindRVControlClassOf(control);
  QByteArray bytes;
  TComponentWriter w(bytes);
  w.WriteSignature();
  // An unregistered widget is saved under its Qt class name, and loading can create it again only
  // if that name is registered by then.
  w.WriteComponentHeader({0, 0, cls ? cls->ClassName : QByteArray(control.metaObject()->className()),
                          control.objectName().toLatin1().left(255)});
  const std::pair<const char*, int> bounds[] = {
      {"Left", control.x()}, {"Top", control.y()}, {"Width", control.width()}, {"Height", control.height()}};
  for (const auto& [name, value] : bounds) {
    w.WritePropName(name);
    w.WriteInteger(value);
  }
  // Enabled is written only when false; a stream without it leaves the control's state untouched
  // on loading.
  if (!control.isEnabled()) {
    w.WritePropName("Enabled");
    w.WriteBoolean(false);
  }
  if (cls && cls->WriteProperties) cls->WriteProperties(control, w);
  // The first end closes the properties, the second the list of child components, which is always
  // empty here.
  w.WriteListEnd();
  w.WriteListEnd();
  return bytes;
}

QByteArray SaveComponentToHex(const QWidget& control) { return StringToHex(SaveComponentToBytes(control)); }

// Fills the given component, or makes one when it is null, first by className and then by the
// class in the stream. Returns false on a damaged stream. A null component can still come with
// true: the stream was readable but its class is not registered. With onError, property errors are
// reported and reading goes on; without it they end the load.
bool LoadComponentFromBytes(QByteArrayView s, QWidget*& component, const QByteArray& className,
                            const std::function<void(const QString&)>& onError, QWidget* parent) {
  std::unique_ptr<QWidget> made;
  // Does nothing once there is a component, so the second call, with the header's class, is a
  // fallback for when className was empty or could not be made. made keeps ownership until the
  // load succeeds.
  auto make = [&](QByteArrayView name) {
    if (component) return;
    made = CreateRVControl(name);
    component = made.get();
    if (component) component->setParent(parent);
  };
  if (!className.isEmpty()) make(className);
  try {
    TComponentReader r(s);
    r.OnError = onError;
    r.ReadSignature();
    const TComponentHeader header = r.ReadComponentHeader();
    make(header.ClassName);
    // A class the program did not register is never made: the stream's properties are passed over.
    const TRVControlClass* cls = component ? FindRVControlClassOf(*component) : nullptr;
    if (component && !header.Name.isEmpty()) component->setObjectName(QString::fromLatin1(header.Name));
    for (;;) {
      const QByteArray name = r.ReadPropName();
      // An empty name marks the end of the property list.
      if (name.isEmpty()) break;
      bool known = false;
      try {
        if (component) {
          known = ReadCommonProperty(*component, r, name);
          // The class's handler is asked only for names the common properties did not take, so it
          // cannot redefine Left or Width.
          if (!known && cls && cls->ReadProperty) known = cls->ReadProperty(*component, r, name);
        }
      } catch (const EComponentPropertyError& e) {
        if (!onError) throw;
        onError(e.Message());
        // Marks the property as dealt with, so the code below does not skip a value for it.
        known = true;
      }
      if (!known) {
        // The value must be passed over even when nobody wants it, or the next read would start in
        // the middle of it.
        r.SkipValue();
        r.UnknownProperty(header.ClassName, name);
        // Without a component every property is unknown, so that case is not an error.
        if (!onError && component)
          throw EComponentStreamError(QStringLiteral("Error reading %1.%2: Property %2 does not exist")
                                          .arg(QString::fromLatin1(header.ClassName), QString::fromLatin1(name)));
      }
    }
    while (!r.EndOfList()) SkipComponent(r);
    // Child components are skipped, not created, and this takes the end mark of their list.
    r.ReadListEnd();
  } catch (const std::exception&) {
    // made is deleted on return, so the caller's pointer must not keep its address. A component
    // the caller passed in stays, with whatever properties were set before the error.
    if (made) component = nullptr;
    return false;
  }
  // From here the caller, or the Qt parent if there is one, is responsible for the new control.
  made.release();
  if (component && parent) component->setParent(parent);
  return true;
}

// The same load from hex text; returns false without touching the component when the text is not
// valid hex.
bool LoadComponentFromHex(QByteArrayView s, QWidget*& component, const QByteArray& className,
                          const std::function<void(const QString&)>& onError, QWidget* parent) {
  TRVMemoryStream bytes;
  if (!HexToMemoryStream(s, bytes)) return false;
  return LoadComponentFromBytes(bytes.Bytes(), component, className, onError, parent);
}

// ---- the item

TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* rvData) : TRVRectItemInfo(rvData) { StyleNo = rvsComponent; }

// Takes over the control: the item deletes it unless rvepShared is set later.
TRVControlItemInfo::TRVControlItemInfo(TCustomRVData* rvData, QWidget* control, TRVVAlign vAlign)
    : TRVControlItemInfo(rvData) {
  FControl = control;
  VAlign = vAlign;
}

TRVControlItemInfo::~TRVControlItemInfo() {
  if (!FShared) delete FControl.data();
}

bool TRVControlItemInfo::OwnsControl(const QObject* control) const {
  return control && control == static_cast<const QObject*>(FControl.data());
}

// Replaces the control and deletes the old one unless it is shared. Setting the same control again
// must return early, or the item would delete the control it goes on using.
void TRVControlItemInfo::SetControl(QWidget* control) {
  if (control == FControl) return;
  if (!FShared) delete FControl.data();
  FControl = control;
}

// Moves the control without destroying it. SetControl has to run before FShared is copied, because
// the old control's fate depends on the old flag. Clearing the source keeps its destructor from
// deleting a control that now belongs here.
void TRVControlItemInfo::TakeControlFrom(TRVControlItemInfo& source) {
  SetControl(source.FControl);
  FShared = source.FShared;
  source.FControl = nullptr;
}

bool TRVControlItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    case rvbpValid:
      return FControl != nullptr;
    case rvbpResizable:
      // A width given in percent is recomputed from the document's width, so resizing by hand is
      // refused.
      return FResizable && PercentWidth == 0;
    case rvbpCanSaveUnicode:
    case rvbpImmediateControlOwner:
    case rvbpResizeHandlesOutside:
      return true;
    default:
      return TRVRectItemInfo::GetBoolValue(prop);
  }
}

bool TRVControlItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  switch (prop) {
    case rvbpDisplayActiveState:
      return true;
    case rvbpAllowsFocus:
      // Focus by Tab needs a control that accepts it, is enabled and is really on screen;
      // isVisible is also false while a parent is hidden.
      return FControl && (FControl->focusPolicy() & Qt::TabFocus) && FControl->isEnabled() &&
             FControl->isVisible();
    case rvbpXORFocus:
      return false;
    case rvbpActualPrintSize:
      return PercentWidth >= 1 && PercentWidth <= 100;
    default:
      return TRVRectItemInfo::GetBoolValueEx(prop, rvStyle);
  }
}

bool TRVControlItemInfo::SetExtraIntProperty(TRVExtraItemProperty prop, int value) {
  switch (prop) {
    case rvepMinHeightOnPage:
      FMinHeightOnPage = value;
      return true;
    case rvepResizable:
      FResizable = value != 0;
      return true;
    case rvepVisible:
      FVisible = value != 0;
      // Showing a widget without a parent would open it as a separate window, so a detached
      // control just has the flag recorded. AdjustInserted applies it later.
      if (FControl && FControl->parentWidget()) FControl->setVisible(FVisible);
      return true;
    case rvepShared:
      FShared = value != 0;
      return true;
    default:
      return TRVRectItemInfo::SetExtraIntProperty(prop, value);
  }
}

bool TRVControlItemInfo::GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const {
  switch (prop) {
    case rvepMinHeightOnPage:
      value = FMinHeightOnPage;
      return true;
    case rvepResizable:
      value = FResizable;
      return true;
    case rvepVisible:
      value = FVisible;
      return true;
    case rvepShared:
      value = FShared;
      return true;
    default:
      return TRVRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

// Must count exactly what SaveRVFExtraProperties writes, under the same conditions. The flags add
// as 0 or 1: a resizable, hidden, unshared control with no minimum height adds 1 + 1 = 2 to the
// base count.
int TRVControlItemInfo::GetRVFExtraPropertyCount() const {
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + (FMinHeightOnPage > 0) + FResizable + !FVisible + FShared;
}

void TRVControlItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVRectItemInfo::SaveRVFExtraProperties(stream);
  if (FMinHeightOnPage > 0) WriteRVFExtraIntProperty(stream, rvepMinHeightOnPage, FMinHeightOnPage);
  if (FResizable) WriteRVFExtraIntProperty(stream, rvepResizable, 1);
  // Visible is the default, so only the hidden state is stored.
  if (!FVisible) WriteRVFExtraIntProperty(stream, rvepVisible, 0);
  if (FShared) WriteRVFExtraIntProperty(stream, rvepShared, 1);
}

// Copies settings but not the control, which has a single owner. A source of another kind passes
// on just what the base class can take.
void TRVControlItemInfo::Assign(const TCustomRVItemInfo& source) {
  if (const auto* item = dynamic_cast<const TRVControlItemInfo*>(&source)) {
    PercentWidth = item->PercentWidth;
    FResizable = item->FResizable;
    FVisible = item->FVisible;
  }
  TRVRectItemInfo::Assign(source);
}

// The size comes from the live widget, so resizing it changes the item's size at the next layout;
// without a control it is 0.
int TRVControlItemInfo::GetImageWidth(const TRVStyle*) const { return FControl ? FControl->width() : 0; }

int TRVControlItemInfo::GetImageHeight(const TRVStyle*) const { return FControl ? FControl->height() : 0; }

// The border counts on both sides: a control 100 wide with a border of 2 pixels gives 104. Without
// a style the stored border is taken as pixels.
int TRVControlItemInfo::GetWidth(const TRVStyle* rvStyle) const {
  return GetImageWidth(rvStyle) + 2 * (rvStyle ? rvStyle->GetAsPixels(GetBorderWidth()) : GetBorderWidth());
}

int TRVControlItemInfo::GetHeight(const TRVStyle* rvStyle) const {
  return GetImageHeight(rvStyle) + 2 * (rvStyle ? rvStyle->GetAsPixels(GetBorderHeight()) : GetBorderHeight());
}

// The device counterpart of GetWidth: picture and border are each converted to device pixels
// before they are added.
int TRVControlItemInfo::GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int border = rvStyle ? rvStyle->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth();
  return GetImageWidthEx(rvStyle, sad) + 2 * border;
}

int TRVControlItemInfo::GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int border = rvStyle ? rvStyle->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight();
  return GetImageHeightEx(rvStyle, sad) + 2 * border;
}

int TRVControlItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* rvData) const {
  // A percent-width control can shrink with the document, so a nominal 20 pixels stands in for its
  // current width. From 96 to 600 dots per inch that becomes 20 * 600 / 96 = 125, plus the
  // borders.
  int w = PercentWidth != 0 ? 20 : GetImageWidth(nullptr);
  if (sad) w = RV_MulDiv(w, sad->ppixDevice, sad->ppixScreen);
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  return w + 2 * (style ? style->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth());
}

// Recomputes the size of a percent-width control when the document's width changes. At a docWidth
// of 800 and 50 percent the item is 400 wide, and with a 5-pixel border the control gets 390.
// Outside 1 to 100 percent the size stays as it is and only the descent is set.
void TRVControlItemInfo::OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas&,
                                          TCustomRVData* rvData, const TRVScreenAndDevice* sad, int& hShift,
                                          int& desc, bool, bool, bool) {
  hShift = 0;
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  auto px = [&](int32_t v) { return style ? style->GetAsPixels(v) : v; };
  auto devY = [&](int32_t v) { return style ? style->GetAsDevicePixelsY(v, sad) : v; };
  if (PercentWidth < 1 || PercentWidth > 100) {
    desc = px(GetBorderHeight());
    return;
  }
  const int width = docWidth * PercentWidth / 100;
  // Printing must not resize the live control on screen, so there only the item's own size follows
  // the page. The lower limit of 0 covers borders wider than the item.
  if (!printing && FControl) FControl->resize(std::max(width - 2 * px(GetBorderWidth()), 0), FControl->height());
  // Read after the resize, since a widget may change its height along with its width.
  const int controlHeight = FControl ? FControl->height() : 0;
  const int height = 2 * devY(GetBorderHeight()) +
                     (sad ? RV_MulDiv(controlHeight, sad->ppiyDevice, sad->ppiyScreen) : controlHeight);
  dli.SetSize(width, height);
  desc = devY(GetBorderHeight());
}

// Puts the widget where the layout placed the item, inside its border. With adjustY false only x
// is applied, and the wanted y is kept in the tag property. This is also where a control hidden by
// reparenting becomes visible again.
void TRVControlItemInfo::AdjustInserted(int x, int y, bool adjustY, TCustomRVData* rvData) {
  if (!FControl) return;
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  const int bw = style ? style->GetAsPixels(GetBorderWidth()) : GetBorderWidth();
  const int bh = style ? style->GetAsPixels(GetBorderHeight()) : GetBorderHeight();
  FControl->move(x + bw, FControl->y());
  FControl->setProperty(kTagProperty, y + bh);
  if (adjustY) FControl->move(FControl->x(), y + bh);
  // A widget cannot be drawn rotated in place, so it stays hidden while rotation is in use.
  FControl->setVisible(FVisible && !(rvData && rvData->IsRotationUsed()));
}

void TRVControlItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                               TCustomRVData* rvData) {
  if (FVisible) TRVRectItemInfo::Paint(x, y, canvas, state, dli, rvData);
}

// Gives a draw item that can be split between pages, but only for controls printed as pictures
// with a minimum height on the page set; null means there is no such item.
std::unique_ptr<TRVDrawLineInfo> TRVControlItemInfo::CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo*,
                                                                            const TRVScreenAndDevice* sad) {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!GetBoolValueEx(rvbpPrintToBMP, style) || FMinHeightOnPage == 0) return nullptr;
  auto dli = std::make_unique<TRVMultiImagePrintInfo>(this, rvData);
  dli->SetSize(GetWidthEx(style, sad), GetHeightEx(style, sad));
  return dli;
}

// Draws the control's picture into bkgnd. A control with a minimum height on the page is drawn at
// the left edge, shifted up to show the requested part; any other is centred. False means there
// was nothing to draw.
bool TRVControlItemInfo::PrintToBitmap(TBitmap& bkgnd, bool, const TRVDrawLineInfo&, const TRVMultiDrawItemPart* part,
                                       TRVColorMode, TCustomRVData* rvData) {
  if (!FVisible || !FControl) return false;
  // The application may draw the printed control itself; otherwise the control's own picture.
  bool supplied = false;
  std::unique_ptr<TBitmap> image = rvData ? rvData->PrintComponentImage(*FControl, supplied) : nullptr;
  // Tested by the flag and not by the pointer: an application that answers with no picture
  // suppresses the control in print.
  if (!supplied) image = GetControlImage(*FControl, BackgroundColor);
  if (!image) return false;
  // A part that starts 300 pixels down the picture gives top = -300, so its first row lands at the
  // bitmap's upper edge.
  const int top = part && FMinHeightOnPage > 0 ? -part->GetSoftPageBreakInfo() : 0;
  if (FMinHeightOnPage > 0) {
    TCanvas canvas(&bkgnd.Image);
    canvas.DrawImage(QRect(0, top, image->Width(), image->Height()), image->Image);
    return true;
  }
  // Grows the bitmap instead of cropping the picture. A 100 by 40 background with a 120 by 30
  // picture becomes 120 by 40, the old background stays at the top left, and the picture is drawn
  // at (0, 5).
  if (bkgnd.Width() < image->Width() || bkgnd.Height() < image->Height()) {
    QImage larger(std::max(bkgnd.Width(), image->Width()), std::max(bkgnd.Height(), image->Height()),
                  QImage::Format_RGB32);
    larger.fill(Qt::white);
    if (!bkgnd.Image.isNull()) {
      TCanvas copy(&larger);
      copy.DrawImage(QRect(0, 0, bkgnd.Width(), bkgnd.Height()), bkgnd.Image);
    }
    bkgnd.Image = larger;
  }
  TCanvas canvas(&bkgnd.Image);
  canvas.DrawImage(QRect((bkgnd.Width() - image->Width()) / 2, (bkgnd.Height() - image->Height()) / 2,
                         image->Width(), image->Height()),
                   image->Image);
  return true;
}

// Hides the control before it changes parent, so it does not show at its old place before the
// layout has set a new one. When safe is false it is left without a parent.
void TRVControlItemInfo::Inserting(TCustomRVData* rvData, TRVRawByteString& text, bool safe) {
  if (FControl) {
    FControl->hide();
    FControl->setParent(safe && rvData ? ParentWidget(rvData) : nullptr);
  }
  TRVRectItemInfo::Inserting(rvData, text, safe);
}

// Detaching matters for lifetime as well as for display: Qt deletes children with their parent,
// and a control kept for undo must not go with the document's window.
void TRVControlItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  if (FControl) {
    FControl->hide();
    FControl->setParent(nullptr);
  }
  if (rvData) rvData->ControlAction(rvData, rvcaMoveToUndoList, itemNo, this);
  TRVRectItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
}

// The control comes back still hidden, since Qt leaves a reparented widget invisible;
// AdjustInserted shows it after the layout.
void TRVControlItemInfo::MovingFromUndoList(int itemNo, TCustomRVData* rvData) {
  if (rvData) rvData->ControlAction(rvData, rvcaMoveFromUndoList, itemNo, this);
  if (FControl) FControl->setParent(ParentWidget(rvData));
}

void TRVControlItemInfo::Hiding() {
  if (FControl) {
    FControl->hide();
    FControl->setParent(nullptr);
  }
  TRVRectItemInfo::Hiding();
}

// Restores the parent that Hiding removed but does not show the control, as its position may be
// out of date.
void TRVControlItemInfo::Unhiding(TCustomRVData* rvData) {
  if (FControl) {
    FControl->hide();
    FControl->setParent(ParentWidget(rvData));
  }
  TRVRectItemInfo::Unhiding(rvData);
}

void TRVControlItemInfo::Focusing() {
  if (FControl) FControl->setFocus();
}

// Writes the class name, the extra properties and the control's data, in the order ReadRVFLine
// expects. Mode 1 ends after the record's start, and mode 2 has the data written as binary instead
// of text.
void TRVControlItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo,
                                 const QByteArray& name, const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  const int mode = WriteRVFBodyRecordStart(stream, rvData, paraNo, name, rvfoSaveControlsBody, forceSameAsPrev);
  if (mode == 1) return;
  const TRVControlClass* cls = FControl ? FindRVControlClassOf(*FControl) : nullptr;
  WriteLineToStream(stream, cls ? cls->ClassName : QByteArray(FControl ? FControl->metaObject()->className() : ""));
  SaveRVFExtraProperties(stream);
  // The application is told before and after streaming, so it can change the control for saving
  // and then restore it; the bytes must be made between the two calls.
  rvData->ControlAction(rvData, rvcaBeforeRVFSave, itemNo, this);
  const QByteArray bytes = FControl ? SaveComponentToBytes(*FControl) : QByteArray();
  WriteBlockLine(stream, bytes, mode == 2);
  rvData->ControlAction(rvData, rvcaAfterRVFSave, itemNo, this);
}

bool TRVControlItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo,
                                     int lineCount, QByteArray& name, TRVFReadMode& readMode,
                                     TRVFReadState& readState, bool utf8Strings, bool&) {
  auto warn = [rvData](TRVFWarning w) { rvData->SetRVFWarnings(rvData->GetRVFWarnings() | w); };
  if (readType == 1) {
    if (lineNo == 0) {
      name = s;
      QWidget* control = qobject_cast<QWidget*>(rvData->RVFControlNeeded(QString::fromLatin1(name), Tag));
      if (control) {
        control->hide();
        control->setParent(ParentWidget(rvData));
        SetControl(control);
      }
    } else {
      ReadRVFExtraProperty(s, utf8Strings);
    }
    return true;
  }
  if (lineNo == 0) {
    name = s;
  } else if (lineNo == 1) {
    // A control already present is kept and later filled from the data. If this class cannot be
    // made, the last line tries again with the class named in the stream.
    if (!FControl) {
      std::unique_ptr<QWidget> control = CreateRVControl(s);
      if (control) {
        control->hide();
        control->setParent(ParentWidget(rvData));
        SetControl(control.release());
      }
    }
  } else if (lineNo == lineCount - 1) {
    TCustomRVData* root = rvData->GetAbsoluteRootData();
    const bool skipping = (root->State & rvstSkipFormatting) != 0;
    // Creating and filling a widget can trigger resize handling, so formatting is held off at the
    // root document. Restore clears the flag on every way out, but only if it was not already set
    // on entry.
    root->State |= rvstSkipFormatting;
    struct Restore {
      TCustomRVData* root;
      bool skipping;
      ~Restore() {
        if (!skipping) root->State &= ~rvstSkipFormatting;
      }
    } restore{root, skipping};
    const bool ignoreProperties = (rvData->GetRVFOptions() & rvfoIgnoreUnknownCtrlProperties) != 0;
    std::function<void(const QString&)> onError;
    if (ignoreProperties) onError = [warn](const QString&) { warn(rvfwUnknownCtrlProperties); };
    QWidget* control = FControl;
    const bool made = !control;
    const bool ok = readType == 2
                        ? LoadComponentFromBytes(s, control, QByteArray(), onError, ParentWidget(rvData))
                        : LoadComponentFromHex(s, control, QByteArray(), onError, ParentWidget(rvData));
    if (!ok) return false;
    // A control made by the loader becomes the item's own here; one that was already there was
    // filled in place.
    if (made && control) {
      control->hide();
      SetControl(control);
    }
    // The data was readable but its class is unknown. Reading goes on with an empty item only if
    // the options allow it, and the warning is set either way.
    if (!FControl) {
      warn(rvfwUnknownCtrls);
      if (!(rvData->GetRVFOptions() & rvfoIgnoreUnknownCtrls)) return false;
    }
    readState = rstSkip;
  } else {
    ReadRVFExtraProperty(s, utf8Strings);
  }
  if (readType == 2 && lineCount == lineNo + 2) readMode = rmBeforeBinary;
  return true;
}

// Writes the application's replacement text for the control in the document's default code page,
// or nothing if it gives none. For a hidden item or parent, abc becomes {\v abc}.
void TRVControlItemInfo::SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int, int,
                                 TCustomRVRTFTables&, const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*,
                                 bool hiddenParent) {
  if (!rvData) return;
  const QString text = rvData->SaveComponentToFile(path, FControl, rvsfRTF);
  if (text.isEmpty()) return;
  QByteArray out = UnicodeToCodePage(rvData->GetDefaultCodePage(), text);
  // The keyword's space ends it: text starting with a letter or digit would otherwise extend the keyword.
  if (hiddenParent || Hidden) out = "{\\v " + out + '}';
  WriteTextToStream(stream, out);
}

void TRVControlItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, const QString& path,
                                    TRVSaveOptions saveOptions) const {
  if (!rvData) return;
  const QString text = rvData->SaveComponentToFile(path, FControl, rvsfHTML);
  if (!text.isEmpty()) WriteTextToStream(stream, UnicodeToHTMLText(text, saveOptions, rvData->GetRVStyle()));
}

// The application's text goes into the stream as UTF-8 without escaping, so it must already be
// valid markup for that place.
void TRVControlItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, const QString& path) const {
  if (!rvData) return;
  const QString text = rvData->SaveComponentToFile(path, FControl, rvsfDocX);
  if (!text.isEmpty()) WriteTextToStream(stream, text.toUtf8());
}

// An empty path is passed because plain text has no folder for accompanying files.
QString TRVControlItemInfo::AsText(int, TCustomRVData* rvData, const TRVRawByteString&, bool, bool unicode,
                                   TRVCodePage codePage) const {
  if (!rvData) return {};
  const QString text = rvData->SaveComponentToFile(QString(), FControl, rvsfText);
  // Without Unicode the text is what survives the code page.
  return unicode ? text : CodePageToUnicode(codePage, UnicodeToCodePage(codePage, text));
}

}  // namespace tavrino::rv
