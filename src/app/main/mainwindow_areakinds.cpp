// The kind pages of the area property pages: text and voice, clock, countdown and temperature, count
// text and analog clock. Loading fills a page from the area's element; each control writes its change
// at once into the element and into the area's element on the design screen.
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <cmath>

#include "app/base/captionfit.h"
#include "app/base/guarded.h"
#include "app/dialogs/fontpanel.h"
#include "app/dialogs/myrichedit.h"
#include "app/device/formbuild.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/datetime.h"
#include "platform/base/strutils.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

// T can be any control class that has SetCaption. The pointer comes back typed as T, so a call can
// assign it straight to the member that keeps the control.
template <class T>
T* Captioned(QWidget* Parent, const char* Name, const QString& Caption, QRect Geometry) {
  T* w = MakeControl<T>(Parent, Name, Geometry);
  w->SetCaption(Caption);
  return w;
}

// In the default rounding mode a half goes to the even neighbour. PointsOf shows it: 14 pixels are
// 10.5 and become 10 points, 18 pixels are 13.5 and become 14, while 16 pixels give exactly 12.
int Rounded(double Value) { return int(std::nearbyint(Value)); }
// Pixels to the points a memo or a text element is drawn at.
int PointsOf(int Pixels) { return Rounded(Pixels * 3.0 / 4.0); }

// The word form of a switch. rzcbLineClick and cbCount_notDownClick write a digit form instead,
// and LoadKindPage reads both forms through TextToBool, so a reader of these attributes must
// accept either.
QString BoolText(bool Value) { return BoolToText(Value, TBoolForm::bfTrueFalse); }

// Whether what stands in a target date or time edit reads as one: a date, not blank or day zero; a time
// that needed no correction. Nothing else is stored.
bool TypedValueReads(const rz::TRzDateTimeEdit* Edit) {
  // Zero is midnight for a time and therefore a proper value, but day zero for a date. That is why
  // the edit type decides whether zero is refused.
  TDateTime value = 0;
  return Edit->Parse(Edit->text(), value) && (Edit->EditType() == rz::etTime || value != 0);
}

// Text that does not read when the user leaves a target edit is refused: the value the edit held when
// the user came to it comes back, and is stored again, before the edit's own check would make it day
// zero, an empty field or a silently corrected time.
class TTypedValueGuard : public QObject {
 public:
  // The edit becomes the guard's QObject parent, so Qt deletes the guard together with the edit
  // and the caller need not keep the pointer that new returns.
  explicit TTypedValueGuard(rz::TRzDateTimeEdit* Edit) : QObject(Edit), FEdit(Edit) { Edit->installEventFilter(this); }
  // An event filter sees the event before the edit does. On arrival it remembers the value, and on
  // a real departure it puts that value back if the text does not read, so the edit's own focus
  // handling then finds a text that does.
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::FocusIn && TypedValueReads(FEdit)) {
      // Taken only when the text reads. Arriving on a text that does not read leaves the earlier
      // remembered value in place.
      FEntered = FEdit->DateTime();
    } else if (Event->type() == QEvent::FocusOut) {
      // Focus lent to a drop-down or another window comes back; the edit judges its text only on leaving.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
      // Both reasons are temporary losses of focus. Restoring the value here would wipe a
      // half-typed text as soon as the user opened the drop-down or switched to another window.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !TypedValueReads(FEdit)) {
        if (FEdit->EditType() == rz::etTime)
          FEdit->SetTime(FEntered);
        else
          FEdit->SetDate(FEntered);
      }
    }
    // False lets the event go on to the edit. Returning true would swallow its focus handling, and
    // with it the caret and its own check.
    return false;
  }

 private:
  // Not owned: the edit is the parent of this guard, so the pointer stays valid for as long as the
  // guard lives.
  rz::TRzDateTimeEdit* FEdit;
  // Passed to SetTime or SetDate according to the edit type, so one field serves both kinds of
  // edit.
  TDateTime FEntered = 0;
};

int KindInt(const IFreeNode& Area, const QString& Key) { return StrToInt(Area->GetAttribute(Key)); }

// The countdown's placeholders as the card's number items, every case and occurrence, longest first.
QString CountdownFormat(QString Text) {
  // The order matters: if "bb" went first, "bbbb" would become "%0.2d%0.2d", two items instead of
  // "%0.4d". The replacements hold no "b", so a later pass cannot touch what an earlier one wrote.
  // Text without a "bb" comes back unchanged.
  Text.replace(QStringLiteral("bbbb"), QStringLiteral("%0.4d"), Qt::CaseInsensitive);
  Text.replace(QStringLiteral("bbb"), QStringLiteral("%0.3d"), Qt::CaseInsensitive);
  Text.replace(QStringLiteral("bb"), QStringLiteral("%0.2d"), Qt::CaseInsensitive);
  return Text;
}

// Text that is not listed gives position -1 from findText, which clears the selection instead of
// leaving the last area's entry. SelectFormat relies on this to tell a listed format from a
// foreign one.
void SelectText(rz::TRzComboBox* Combo, const QString& Text) { Combo->SetItemIndex(Combo->findText(Text)); }

// A clock format stored in another language is not in this language's list: the box shows it all the same,
// as stored. Only typing completes: a stored "hh:nn" that begins a listed "hh:nn:ss" stays "hh:nn".
void SelectFormat(rz::TRzComboBox* Combo, const QString& Format) {
  // The list is tried first so that a listed format also gets its position. Only when nothing
  // matched is the stored text forced into the box.
  SelectText(Combo, Format);
  if (Combo->ItemIndex() < 0) Combo->ForceText(Format);
}

}  // namespace

// Creates the controls of the kind pages and wires each to its handler. The tab sheets must exist
// already, and this must run before the captions, lists and areas are loaded, since those methods
// use the members set here. The Chinese captions stand until LoadKindPagesCaptions replaces them.
void TfmMain::BuildKindPages() {
  // Turns a handler into the callback form the controls expect and drops the sender. this and
  // Handler are captured by value because the callback is kept by the control and runs long after
  // this method has returned.
  const auto guarded = [this](void (TfmMain::*Handler)()) {
    return [this, Handler](QObject*) { RunGuarded([&] { (this->*Handler)(); }); };
  };
  // textChanged is also emitted when code sets the text, not just when the user types. The
  // handlers connected here therefore have to test IsLoading themselves.
  const auto onText = [this](QLineEdit* Edit, void (TfmMain::*Handler)()) {
    connect(Edit, &QLineEdit::textChanged, this, [this, Handler] { RunGuarded([&] { (this->*Handler)(); }); });
  };
  // Holds guarded by reference, so this helper may be used only inside this method and must not be
  // stored in a control.
  const auto targetEdit = [&guarded](QWidget* Parent, const char* Name, QRect Geometry, rz::TRzDTEditType Type,
                                     void (TfmMain::*Handler)()) {
    // The type is set before OnChange is attached, so setting it cannot reach the handler. The
    // guard comes last, once the edit knows whether it holds a date or a time, because it judges
    // the text by that type.
    auto* edit = MakeControl<rz::TRzDateTimeEdit>(Parent, Name, Geometry);
    edit->SetEditType(Type);
    edit->OnChange = guarded(Handler);
    new TTypedValueGuard(edit);
    return edit;
  };

  // Text and voice.
  RzMemo2 = MakeControl<rz::TRzMemo>(tbTextEdit, "RzMemo2", QRect(4, 4, 300, 110));
  // Fires for SetText in LoadKindPage as well as for typing. RzMemo2Change turns the former away
  // through IsLoading.
  connect(RzMemo2, &QPlainTextEdit::textChanged, this, [this] { RunGuarded([this] { RzMemo2Change(); }); });
  Label36 = MakeCaption(tbTextEdit, "Label36", QStringLiteral("字号"), 312, 8);
  RzComboBox1 = MakeControl<rz::TRzComboBox>(tbTextEdit, "RzComboBox1", QRect(370, 4, 120, 22));
  RzComboBox1->OnChange = guarded(&TfmMain::RzComboBox1Change);
  // The sizes are the card's own font sizes; a typed size would be shown and never stored or sent.
  RzComboBox1->SetStyle(rz::csDropDownList);
  Label37 = MakeCaption(tbTextEdit, "Label37", QStringLiteral("颜色"), 312, 36);
  edtTextColor = MakeControl<rz::TColorBox>(tbTextEdit, "edtTextColor", QRect(370, 32, 120, 22));
  edtTextColor->OnChange = guarded(&TfmMain::edtTextColorChange);
  // Text and voice areas share the memo, size list and colour box above. This group holds what
  // only a voice area has, so it is hidden at the end of the block and shown by the voice case of
  // LoadKindPage.
  gbVoice = MakeControl<rz::TRzGroupBox>(tbTextEdit, "gbVoice", QRect(4, 118, 500, 50));
  RzCheckBox6 = Captioned<rz::TRzCheckBox>(gbVoice, "RzCheckBox6", QStringLiteral("同步播报"), QRect(6, 20, 80, 20));
  RzCheckBox6->OnClick = guarded(&TfmMain::RzCheckBox6Click);
  // Each row holds the addresses of the two members to fill, so the loop below can create a label
  // and its list and store them in the right fields. A new voice setting needs a row here and a
  // place in the order used by LayoutVoiceGroup.
  const struct {
    QLabel** Caption;
    const char* CaptionName;
    const char16_t* Text;
    rz::TRzComboBox** Combo;
    const char* ComboName;
    void (TfmMain::*Handler)();
    int Width;  // the speaker list holds "Female"
  } voice[] = {{&lbSpeaker, "lbSpeaker", u"发音人", &RzComboBox2, "RzComboBox2", &TfmMain::RzComboBox2Change, 64},
               {&lbSpeakSpeed, "lbSpeakSpeed", u"语速", &RzComboBox3, "RzComboBox3", &TfmMain::RzComboBox3Change, 52},
               {&lbSpeakCount, "lbSpeakCount", u"播报次数", &RzComboBox4, "RzComboBox4", &TfmMain::RzComboBox4Change, 52},
               {&lbPromptTone, "lbPromptTone", u"提示音", &RzComboBox5, "RzComboBox5", &TfmMain::RzComboBox5Change, 52}};
  // The horizontal position 0 is only a placeholder for labels and lists. LayoutVoiceGroup gives
  // the real one.
  for (const auto& v : voice) {
    *v.Caption = MakeCaption(gbVoice, v.CaptionName, QString::fromUtf16(v.Text), 0, 22);
    *v.Combo = MakeControl<rz::TRzComboBox>(gbVoice, v.ComboName, QRect(0, 18, v.Width, 22));
    (*v.Combo)->OnChange = guarded(v.Handler);
    (*v.Combo)->SetStyle(rz::csDropDownList);
  }
  // Must follow the loop, because it measures and moves the labels and lists created there.
  LayoutVoiceGroup();
  gbVoice->hide();

  // Clock.
  GroupBox14 = MakeControl<rz::TRzGroupBox>(tbClockEdit, "GroupBox14", QRect(2, 2, 506, 172));
  GroupBox14->SetCaption(QStringLiteral("时钟设置"));
  FontPanel1 = MakeControl<TFontPanel>(GroupBox14, "FontPanel1", QRect(4, 16, 240, 50));
  FontPanel1->SetName(QStringLiteral("FontPanel1"));
  FontPanel1->SetButtons(AllFontButtons);
  FontPanel1->OnFontChange = guarded(&TfmMain::FontPanel1FontChange);
  rzrbLineClock = Captioned<rz::TRzRadioButton>(GroupBox14, "rzrbLineClock", QStringLiteral("单行"), QRect(250, 18, 70, 20));
  rzrbLineClock->OnClick = guarded(&TfmMain::rzrbLineClockClick);
  RzRadioButton4 = Captioned<rz::TRzRadioButton>(GroupBox14, "RzRadioButton4", QStringLiteral("多行"), QRect(324, 18, 70, 20));
  RzRadioButton4->OnClick = guarded(&TfmMain::RzRadioButton4Click);
  // One row for each part of a clock: its switch, format label, format list and colour box, with
  // their handlers. The members are passed by address so that the loop can set them. The order of
  // the rows is the order on the page: date, weekday, time.
  const struct {
    rz::TRzCheckBox** Box;
    const char* BoxName;
    const char16_t* BoxText;
    void (TfmMain::*Click)();
    QLabel** Caption;
    const char* CaptionName;
    const char16_t* CaptionText;
    rz::TRzComboBox** Formats;
    const char* FormatsName;
    void (TfmMain::*Change)();
    rz::TColorBox** Color;
    const char* ColorName;
    void (TfmMain::*ColorChange)();
  } parts[] = {{&RzCheckBox9, "RzCheckBox9", u"日期", &TfmMain::RzCheckBox9Click, &Label49, "Label49", u"日期格式",
                &dtFormats, "dtFormats", &TfmMain::dtFormatsChange, &cbDate, "cbDate", &TfmMain::cbDateChange},
               {&RzCheckBox11, "RzCheckBox11", u"星期", &TfmMain::RzCheckBox11Click, &Label51, "Label51", u"星期格式",
                &wkFormats, "wkFormats", &TfmMain::wkFormatsChange, &cbWeek, "cbWeek", &TfmMain::cbWeekChange},
               {&RzCheckBox10, "RzCheckBox10", u"时间", &TfmMain::RzCheckBox10Click, &Label50, "Label50", u"时间格式",
                &tmFormats, "tmFormats", &TfmMain::tmFormatsChange, &cbTime, "cbTime", &TfmMain::cbTimeChange}};
  // The three rows stand at 66, 90 and 114. The loop leaves y at 138, just above the field boxes,
  // which have a fixed position of 140, so a fourth part would run into them.
  int y = 66;
  for (const auto& p : parts) {
    *p.Box = Captioned<rz::TRzCheckBox>(GroupBox14, p.BoxName, QString::fromUtf16(p.BoxText), QRect(4, y, 60, 20));
    (*p.Box)->OnClick = guarded(p.Click);
    *p.Caption = MakeCaption(GroupBox14, p.CaptionName, QString::fromUtf16(p.CaptionText), 68, y + 2);
    *p.Formats = MakeControl<rz::TRzComboBox>(GroupBox14, p.FormatsName, QRect(140, y, 130, 22));
    (*p.Formats)->OnChange = guarded(p.Change);
    *p.Color = MakeControl<rz::TColorBox>(GroupBox14, p.ColorName, QRect(274, y, 90, 22));
    (*p.Color)->OnChange = guarded(p.ColorChange);
    // The card's clock template has one text colour, the font's: a part colour would change nothing.
    (*p.Color)->setEnabled(false);
    y += 24;
  }
  // The boxes that leave single fields out of the date or time. They share one handler,
  // ClockFieldClick, which finds the field by the box it is given.
  const struct {
    rz::TRzCheckBox** Box;
    const char* Name;
    const char16_t* Text;
  } fields[] = {{&RzCheckBox12, "RzCheckBox12", u"年"}, {&RzCheckBox13, "RzCheckBox13", u"月"},
                {&RzCheckBox14, "RzCheckBox14", u"日"}, {&RzCheckBox15, "RzCheckBox15", u"时"},
                {&RzCheckBox16, "RzCheckBox16", u"分"}, {&RzCheckBox17, "RzCheckBox17", u"秒"}};
  // The boxes start at 4, 54, 104, 154, 204 and 254, the last one ending before the label at 318.
  // LoadKindPagesCaptions places them anew once their captions are known.
  int x = 4;
  for (const auto& f : fields) {
    *f.Box = Captioned<rz::TRzCheckBox>(GroupBox14, f.Name, QString::fromUtf16(f.Text), QRect(x, 140, 50, 20));
    // Copied out of the table because the callback outlives both the loop variable and the table.
    // Capturing f by reference would leave it dangling.
    rz::TRzCheckBox* box = *f.Box;
    box->OnClick = [this, box](QObject*) { RunGuarded([&] { ClockFieldClick(box); }); };
    x += 50;
  }
  Label52 = MakeCaption(GroupBox14, "Label52", QStringLiteral("附加文字"), 318, 142);
  RzEdit1 = MakeControl<rz::TRzEdit>(GroupBox14, "RzEdit1", QRect(384, 138, 116, 22));
  onText(RzEdit1, &TfmMain::RzEdit1Change);
  RzMemo1 = MakeControl<rz::TRzMemo>(GroupBox14, "RzMemo1", QRect(372, 66, 128, 70));
  RzMemo1->hide();  // the display format is composed from the boxes; the memo edits it by hand
  // Hidden or not, the memo stays connected: text set by code arrives at RzMemo1Change too, and is
  // taken as the display format unless IsLoading is set.
  connect(RzMemo1, &QPlainTextEdit::textChanged, this, [this] { RunGuarded([this] { RzMemo1Change(); }); });

  // Countdown and temperature.
  FontPanel2 = MakeControl<TFontPanel>(tbCOMEdit, "FontPanel2", QRect(4, 4, 240, 50));
  FontPanel2->SetName(QStringLiteral("FontPanel2"));
  FontPanel2->SetButtons(AllFontButtons);
  FontPanel2->OnFontChange = guarded(&TfmMain::FontPanel2FontChange);
  Label33 = MakeCaption(tbCOMEdit, "Label33", QStringLiteral("显示格式"), 4, 64);
  // Wide enough for the longest format, "Temperature TT℃Humidity ZZ%".
  EdtTimeFormat = MakeControl<rz::TRzComboBox>(tbCOMEdit, "EdtTimeFormat", QRect(70, 60, 186, 22));
  EdtTimeFormat->OnChange = guarded(&TfmMain::EdtTimeFormatChange);
  // The area stores the chosen entry and its position; the card knows only the entries' fields.
  EdtTimeFormat->SetStyle(rz::csDropDownList);
  Label31 = MakeCaption(tbCOMEdit, "Label31", QStringLiteral("附加文字"), 4, 92);
  RzEdit2 = MakeControl<rz::TRzEdit>(tbCOMEdit, "RzEdit2", QRect(70, 88, 170, 22));
  onText(RzEdit2, &TfmMain::RzEdit2Change);
  rzcbLine = Captioned<rz::TRzCheckBox>(tbCOMEdit, "rzcbLine", QStringLiteral("单行显示"), QRect(4, 116, 100, 20));
  rzcbLine->OnClick = guarded(&TfmMain::rzcbLineClick);
  // The target date and time belong to the countdown alone. The temperature area uses the same
  // page, and LoadKindPage hides these four controls for it.
  Label32 = MakeCaption(tbCOMEdit, "Label32", QStringLiteral("目标日期"), 260, 64);
  edtTargetDate = targetEdit(tbCOMEdit, "edtTargetDate", QRect(330, 60, 120, 22), rz::etDate, &TfmMain::edtTargetDateChange);
  Label34 = MakeCaption(tbCOMEdit, "Label34", QStringLiteral("目标时间"), 260, 92);
  edtTargetTime = targetEdit(tbCOMEdit, "edtTargetTime", QRect(330, 88, 120, 22), rz::etTime, &TfmMain::edtTargetTimeChange);

  // Count text.
  lbCount_size = MakeCaption(tbCount, "lbCount_size", QStringLiteral("点阵"), 4, 8);
  // Filled from the same configured list as the size box of the text page, and handled by the same
  // fitting rule in StoreFittingFontSize.
  rzcbCount_size = MakeControl<rz::TRzComboBox>(tbCount, "rzcbCount_size", QRect(70, 4, 120, 22));
  rzcbCount_size->OnChange = guarded(&TfmMain::rzcbCount_sizeChange);
  rzcbCount_size->SetStyle(rz::csDropDownList);
  lbCount_color = MakeCaption(tbCount, "lbCount_color", QStringLiteral("颜色"), 4, 36);
  cbCount_color = MakeControl<rz::TColorBox>(tbCount, "cbCount_color", QRect(70, 32, 120, 22));
  cbCount_color->OnChange = guarded(&TfmMain::cbCount_colorChange);
  lbCount_target_date = MakeCaption(tbCount, "lbCount_target_date", QStringLiteral("目标日期"), 4, 64);
  // The count's date and time edits have a handler each and need only their own text to read. The
  // countdown's two edits both go through StoreTarget, which needs both.
  rzdtCount_target_date = targetEdit(tbCount, "rzdtCount_target_date", QRect(70, 60, 120, 22), rz::etDate,
                                     &TfmMain::rzdtCount_target_dateChange);
  lbCount_target_time = MakeCaption(tbCount, "lbCount_target_time", QStringLiteral("目标时间"), 4, 92);
  rzdtCount_target_time = targetEdit(tbCount, "rzdtCount_target_time", QRect(70, 88, 120, 22), rz::etTime,
                                     &TfmMain::rzdtCount_target_timeChange);
  // This box is the inverse of the stored CountDown attribute, both when it is loaded and when it
  // is clicked.
  cbCount_notDown = Captioned<rz::TRzCheckBox>(tbCount, "cbCount_notDown", QStringLiteral("顺计时"), QRect(4, 118, 100, 20));
  cbCount_notDown->OnClick = guarded(&TfmMain::cbCount_notDownClick);
  lbCount_fromat = MakeCaption(tbCount, "lbCount_fromat", QStringLiteral("格式"), 220, 8);
  rzcbCount_format = MakeControl<rz::TRzComboBox>(tbCount, "rzcbCount_format", QRect(290, 4, 160, 22));
  rzcbCount_format->OnChange = guarded(&TfmMain::rzcbCount_formatChange);
  rzcbCount_format->SetStyle(rz::csDropDownList);
  lbCount_append_front = MakeCaption(tbCount, "lbCount_append_front", QStringLiteral("前附加"), 220, 36);
  edtCount_append_front = MakeControl<rz::TRzEdit>(tbCount, "edtCount_append_front", QRect(290, 32, 160, 22));
  onText(edtCount_append_front, &TfmMain::edtCount_append_frontChange);
  lbCount_append_behind = MakeCaption(tbCount, "lbCount_append_behind", QStringLiteral("后附加"), 220, 64);
  edtCount_append_behind = MakeControl<rz::TRzEdit>(tbCount, "edtCount_append_behind", QRect(290, 60, 160, 22));
  onText(edtCount_append_behind, &TfmMain::edtCount_append_behindChange);

  // Analog clock.
  Label54 = MakeCaption(tbVirutClock, "Label54", QStringLiteral("时钟颜色"), 4, 8);
  virtuClock = MakeControl<rz::TColorBox>(tbVirutClock, "virtuClock", QRect(70, 4, 120, 22));
  virtuClock->OnChange = guarded(&TfmMain::virtuClockChange);
}

// Each list right of its label, however wide the language and the label's font draw it.
void TfmMain::LayoutVoiceGroup() {
  // Must come first: the row starts behind this box, so its final width has to be known before the
  // lists are placed.
  FitCaption(RzCheckBox6);
  // right() is the last pixel inside the box, so adding 5 leaves 4 free pixels. At the built width
  // of 80 the box ends at 85 and x is 90; widened to 100 it ends at 105 and x becomes 110.
  int x = std::max(90, RzCheckBox6->geometry().right() + 5);
  // The pairs must be listed from left to right, since each position is built on the end of the
  // pair before it.
  for (const auto& [caption, combo] : {std::pair<QLabel*, rz::TRzComboBox*>{lbSpeaker, RzComboBox2},
                                       {lbSpeakSpeed, RzComboBox3}, {lbSpeakCount, RzComboBox4},
                                       {lbPromptTone, RzComboBox5}}) {
    // The label takes the size of its text first, because its right edge decides where the list
    // goes.
    caption->adjustSize();
    caption->move(x, caption->y());
    // A list starts at least 46 pixels after its label's left edge, so short captions keep an even
    // spacing. With x at 90 and a label ending at 120 the list stands at 136 and, being 64 wide,
    // puts the next label at 204. A label ending at 150 pushes the list to 155.
    const int list = std::max(x + 46, caption->geometry().right() + 5);
    combo->move(list, combo->y());
    x = list + combo->width() + 4;
  }
  // Computed afresh from the last list at each call, so the group grows for a long language and
  // shrinks back to 500 for a short one.
  gbVoice->resize(std::max(500, x + 2), gbVoice->height());
}

// Puts the captions of the loaded language on the controls. The order counts: positions are worked
// out from caption widths, so the field row and the voice group are laid out after their captions
// are set. BuildKindPages must have run.
void TfmMain::LoadKindPagesCaptions() {
  const auto caption = [](QLabel* l, const char16_t* key) {
    l->setText(LangText(QStringLiteral("主界面元素/") + QString::fromUtf16(key)));
    l->adjustSize();
  };
  // A generic lambda, because check boxes, radio buttons and group boxes each have their own
  // SetCaption. Unlike the labels they are not resized here; those standing in a row are fitted
  // further down.
  const auto box = [](auto* b, const char16_t* key) {
    b->SetCaption(LangText(QStringLiteral("主界面元素/") + QString::fromUtf16(key)));
  };
  caption(Label36, u"文本字号");
  caption(Label37, u"文本颜色");
  box(GroupBox14, u"时钟编辑_设置");
  box(rzrbLineClock, u"时钟单行显示");
  box(rzcbLine, u"时钟单行显示");
  box(RzRadioButton4, u"时钟多行显示");
  // The colour boxes have no label of their own, so the same tip is given to all three.
  for (rz::TColorBox* colour : {cbDate, cbTime, cbWeek})
    colour->setToolTip(LangText(QStringLiteral("主界面元素/时钟部件颜色")));
  caption(Label49, u"时钟日期格式");
  caption(Label51, u"时钟星期格式");
  caption(Label50, u"时钟时间格式");
  caption(Label52, u"附加文字");
  caption(Label31, u"附加文字");
  box(RzCheckBox9, u"时钟日期");
  box(RzCheckBox11, u"时钟星期");
  box(RzCheckBox10, u"时钟时间");
  box(RzCheckBox12, u"时间_年");
  box(RzCheckBox13, u"时间_月");
  box(RzCheckBox14, u"时间_日");
  box(RzCheckBox15, u"时间_时");
  box(RzCheckBox16, u"时间_分");
  box(RzCheckBox17, u"时间_秒");
  // The fields stand in one row; the added text follows them.
  for (rz::TRzCheckBox* b : {RzCheckBox12, RzCheckBox13, RzCheckBox14, RzCheckBox15, RzCheckBox16, RzCheckBox17})
    FitCaption(b);
  // The row's end is measured because wide captions may push it past the place where the
  // added-text label was built.
  const int fields = PlaceRow({RzCheckBox12, RzCheckBox13, RzCheckBox14, RzCheckBox15, RzCheckBox16, RzCheckBox17}, 4, 4);
  Label52->adjustSize();
  // Label and edit keep their built places, 318 and 384, as long as the field boxes leave room.
  // Beyond that both move right behind the row.
  const int edit = std::max(384, PlaceRow({Label52}, std::max(318, fields + 8), 0) + 4);
  // The edit takes what is left up to 6 pixels before the group's edge: at 384 in a group 506 wide
  // that is 116, the width it was built with. Pushed to 450 it would get 50, and the minimum of 60
  // applies instead.
  RzEdit1->setGeometry(edit, RzEdit1->y(), std::max(60, GroupBox14->width() - 6 - edit), RzEdit1->height());
  caption(Label33, u"显示格式");
  caption(Label32, u"目标日期");
  caption(lbCount_target_date, u"目标日期");
  caption(Label34, u"目标时间");
  caption(lbCount_target_time, u"目标时间");
  caption(Label54, u"时钟颜色");
  caption(lbCount_append_front, u"前附加");
  caption(lbCount_fromat, u"格式");
  caption(lbCount_append_behind, u"后附加");
  caption(lbCount_size, u"点阵");
  caption(lbCount_color, u"颜色");
  box(cbCount_notDown, u"顺计时");
  box(RzCheckBox6, u"同步播报");
  caption(lbSpeaker, u"发音人");
  caption(lbSpeakSpeed, u"语速");
  caption(lbSpeakCount, u"播报次数");
  caption(lbPromptTone, u"提示音");
  // Called again because the voice captions just set may be wider or narrower than those the group
  // was last laid out for.
  LayoutVoiceGroup();
  const auto font = [](const char* key) { return LangText(QStringLiteral("FontPanel/") + QString::fromUtf8(key)); };
  // The panel takes the strike-out caption before the underline one.
  for (TFontPanel* panel : {FontPanel1, FontPanel2})
    panel->LoadLanguage(font("粗体"), font("斜体"), font("删除线"), font("下划线"));
}

// Refills the lists from the configuration texts of the loaded language. Positions mean the same
// in each language, so the selection is carried over by position and not by text. BuildKindPages
// must have run.
void TfmMain::FillKindPageCombos() {
  // The position is read before Fill empties the list. Afterwards it is limited to the last entry:
  // position 5 in a list that now has three entries becomes 2, no selection stays -1, and an empty
  // list also gives -1.
  const auto keep = [](rz::TRzComboBox* Combo, auto&& Fill) {
    const int position = Combo->ItemIndex();
    Fill();
    Combo->SetItemIndex(std::min(position, Combo->Count() - 1));
  };
  // The old state is kept instead of assuming false, so a call made in the middle of loading does
  // not end that loading early.
  const bool loading = IsLoading;
  // Refilling selects nothing new in the document.
  IsLoading = true;
  keep(dtFormats, [&] { FillCombosFromConfig({dtFormats}, QStringLiteral("日期格式化")); });
  keep(tmFormats, [&] { FillCombosFromConfig({tmFormats}, QStringLiteral("时间格式化")); });
  keep(wkFormats, [&] { FillCombosFromConfig({wkFormats}, QStringLiteral("星期格式化")); });
  keep(rzcbCount_format, [&] { FillCombosFromConfig({rzcbCount_format}, QStringLiteral("计时文本格式化")); });
  keep(RzComboBox1, [&] { FillCombosFromConfig({RzComboBox1}, QStringLiteral("文本字号")); });
  keep(rzcbCount_size, [&] { FillCombosFromConfig({rzcbCount_size}, QStringLiteral("文本字号")); });
  keep(RzComboBox2, [&] { FillCombosFromConfig({RzComboBox2}, QStringLiteral("阅读者")); });
  keep(RzComboBox5, [&] { FillCombosFromConfig({RzComboBox5}, QStringLiteral("提示音")); });
  // Speeds and counts are plain numbers and need no configuration list. Item and value are the
  // same text, and it is this text that the area stores and LoadKindPage looks up.
  keep(RzComboBox3, [&] {
    RzComboBox3->ClearItemsValues();
    for (int i = 1; i <= kMaxSpeakSpeed; ++i) RzComboBox3->AddItemValue(QString::number(i), QString::number(i));
  });
  keep(RzComboBox4, [&] {
    RzComboBox4->ClearItemsValues();
    for (int i = 1; i <= kMaxSpeakCount; ++i) RzComboBox4->AddItemValue(QString::number(i), QString::number(i));
  });
  // The colour names are the language's too; the positions stay.
  FillAreaColorLists(FAreaColorIndex);
  // Restored only after the colour lists too. FillAreaColorLists saves and restores the flag
  // itself, finds it true here and leaves it true.
  IsLoading = loading;
}

namespace {

// The text colours a screen of the colour type (0 single, 1 dual, 2 full colour) lights: name and colour.
std::vector<std::pair<QString, TColor>> ScreenTextColors(int ColorIndex) {
  // A colour type other than 1 or 2 is treated as single colour, so an unexpected index still
  // leads to a list.
  const QString kind = ColorIndex == 1 ? QStringLiteral("双基色") : ColorIndex == 2 ? QStringLiteral("三基色") : QStringLiteral("单色");
  const TDMServices* dm = TDMServices::Instance();
  // Without services or a loaded language the node is empty, the loop below does not run and the
  // result is an empty list. Callers have to cope with that, as FirstTextColor does.
  const IFreeNode list =
      dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("配置参数/") + kind + QStringLiteral("文本色")) : IFreeNode();
  std::vector<std::pair<QString, TColor>> colors;
  for (int i = 0; list && i < list->ChildCount(); ++i) {
    const IFreeNode entry = list->ChildNodes(i);
    bool ok = false;
    // An entry whose value is not a number is kept as black instead of being skipped. Areas store
    // a colour's position in this list, so leaving one out would shift the entries after it and
    // change the meaning of stored positions.
    const int color = entry->GetAttribute(QStringLiteral("值")).toInt(&ok);
    colors.emplace_back(entry->GetAttribute(QStringLiteral("名称")), ok ? TColor(color) : clBlack);
  }
  return colors;
}

}  // namespace

// The first colour in the list for the colour type of the node's screen. Without screen data, or
// without the attribute, the type counts as 0, single colour.
TColor TfmMain::FirstTextColor(rz::TTreeNode* Node) const {
  const TScreenData* data = ScreenDataOf(Node);
  const IFreeNode root = data ? data->XML() : IFreeNode();
  const auto colors =
      ScreenTextColors(root && root->HasAttribute(dockey::ScreenColorIndex) ? root->GetAttribute(dockey::ScreenColorIndex).toInt() : 0);
  // Red stands in when the language offers no list, so the caller gets a colour in either case.
  return colors.empty() ? clRed : colors.front().second;
}

// Offers the colours of one screen type in the text colour boxes of these pages, the two font
// panels and the subtitle editor. To be called when the colour type changes and when the language
// does.
void TfmMain::FillAreaColorLists(int ColorIndex) {
  // Remembered so that FillKindPageCombos can refill the same screen's colours after a change of
  // language.
  FAreaColorIndex = ColorIndex;
  const auto colors = ScreenTextColors(ColorIndex);
  // As in FillKindPageCombos, the earlier state is saved so that nested calls work. While the flag
  // is set, selecting an entry again does not reach the document.
  const bool loading = IsLoading;
  IsLoading = true;
  const auto fill = [&colors](rz::TColorBox* Box) {
    // The selection is kept by position. Going from a list of seven colours to one with a single
    // colour, position 6 becomes 0; a box without a selection stays without one.
    const int position = Box->ItemIndex();
    Box->Clear();
    for (const auto& [name, color] : colors) Box->AddColor(name, color);
    Box->SetItemIndex(std::min(position, Box->Count() - 1));
  };
  for (rz::TColorBox* box : {cbDate, cbTime, cbWeek, edtTextColor, virtuClock, cbCount_color}) fill(box);
  // The panels own their colour boxes, so they are reached through the panel and filled by the
  // same lambda.
  for (TFontPanel* panel : {FontPanel1, FontPanel2}) {
    fill(panel->FontColors());
    // The card draws no slanted glyphs.
    panel->btnItalic->setEnabled(false);
  }
  // The subtitle's text colours are the screen's too; its background stays black alone (the unlit dots).
  MyRichEdit1->SetOnInitForeColorList([colors](rz::TColorBox* Box) {
    // Here the colour itself is carried over, not its position. The callback holds its own copy of
    // the colour list, since it can run after this method has returned.
    const TColor selected = Box->Selected();
    Box->ClearItems();
    for (const auto& [name, color] : colors) Box->AddColor(name, color);
    Box->SetSelected(selected);
  });
  // A table imported into the subtitle offers the same screen's colours, whichever screen was opened last.
  MyRichEdit1->ColorType = ColorIndex + 1;
  IsLoading = loading;
}

// Shows the area's stored values on the page of its kind. It does not set IsLoading itself: the
// caller must have done so, or the setters would run the change handlers and write half-loaded
// values into the selected area. A node name that is no area kind leaves the pages as they were.
void TfmMain::LoadKindPage(const IFreeNode& Area, TLEDElement* Element) {
  const std::optional<TAreaKind> kind = AreaKindOf(Area->NodeName());
  if (!kind) return;
  // Shared by text and voice, which show their size and colour in the same controls.
  const auto textSizeAndColour = [&](const IFreeNode& A) {
    // The size must be selected before the memo's font is worked out, because the point size is
    // read from the text now showing in the box.
    RzComboBox1->SetItemIndex(KindInt(A, dockey::FontSizeIndex));
    edtTextColor->SetItemIndex(KindInt(A, dockey::FontColorIndex));
    QFont font = RzMemo2->font();
    // With no size selected there is no number to convert, so the memo falls back to 12 points,
    // the same as a 16-pixel size gives.
    font.setPointSize(RzComboBox1->ItemIndex() < 0 ? 12 : PointsOf(StrToInt(RzComboBox1->currentText())));
    RzMemo2->setFont(font);
  };
  switch (*kind) {
    case TAreaKind::akText: {
      textSizeAndColour(Area);
      // Copied after textSizeAndColour has run, so that changing the family keeps the point size
      // just set.
      QFont font = RzMemo2->font();
      font.setFamily(Area->HasAttribute(dockey::Font) ? Area->GetAttribute(dockey::Font) : QStringLiteral("宋体"));
      RzMemo2->setFont(font);
      RzMemo2->SetColor(clWindow);
      // The text is drawn in the area's own colour through the palette. Colouring the memo as a
      // whole also covers text typed later.
      QPalette palette = RzMemo2->palette();
      palette.setColor(QPalette::Text, ToQColor(TextToColor(Area->GetAttribute(dockey::FontColor))));
      RzMemo2->setPalette(palette);
      RzMemo2->SetText(Area->GetAttribute(dockey::Content));
      break;
    }
    case TAreaKind::akVoice: {
      // The group may be hidden, since it starts that way and a count area hides it again.
      gbVoice->show();
      textSizeAndColour(Area);
      RzCheckBox6->SetChecked(TextToBool(Area->GetAttribute(dockey::SyncSpeak)));
      RzComboBox2->SetItemIndex(KindInt(Area, dockey::Speaker));
      // Speed and count are found by their text, while speaker and prompt tone are stored as
      // positions. The handlers of these four lists write them the same way.
      SelectText(RzComboBox3, Area->GetAttribute(dockey::SpeakSpeed));
      SelectText(RzComboBox4, Area->GetAttribute(dockey::SpeakCount));
      RzComboBox5->SetItemIndex(KindInt(Area, dockey::PromptTone));
      RzMemo2->SetText(Area->GetAttribute(dockey::Content));
      // Called directly so that the lists are enabled or greyed to match the box even if setting
      // it to the same state reports nothing. With IsLoading set it stops before storing.
      RzCheckBox6Click();
      break;
    }
    case TAreaKind::akVirtualClock:
      // The analog clock is selected by its colour value and not by FontColorIndex, although
      // virtuClockChange stores both.
      virtuClock->SetSelected(TextToColor(Area->GetAttribute(dockey::FontColor)));
      break;
    case TAreaKind::akClock: {
      TFont font = FontPanel1->Font();
      // The string is read into a copy, so the panel changes once, with the finished font.
      StringToFont(Area->GetAttribute(dockey::Font), font);
      FontPanel1->SetFont(font);
      const bool single = TextToBool(Area->GetAttribute(dockey::SingleLine));
      // Both buttons are set explicitly, so the page shows the stored choice whatever the previous
      // area left selected.
      rzrbLineClock->SetChecked(single);
      RzRadioButton4->SetChecked(!single);
      // Formats are stored as text. SelectFormat also shows one that is missing from this
      // language's list, and the stored format is not replaced merely by opening the area.
      SelectFormat(dtFormats, Area->GetAttribute(dockey::DateFormat));
      SelectFormat(tmFormats, Area->GetAttribute(dockey::TimeFormat));
      SelectFormat(wkFormats, Area->GetAttribute(dockey::WeekFormat));
      // The part switches come before the field boxes. A part's click handler sets its fields
      // together, so the stored fields have to be put in afterwards.
      RzCheckBox9->SetChecked(TextToBool(Area->GetAttribute(dockey::DateEnabled)));
      RzCheckBox10->SetChecked(TextToBool(Area->GetAttribute(dockey::TimeEnabled)));
      RzCheckBox11->SetChecked(TextToBool(Area->GetAttribute(dockey::WeekEnabled)));
      dtFormats->setEnabled(RzCheckBox9->Checked());
      tmFormats->setEnabled(RzCheckBox10->Checked());
      {
        // The field boxes and colours as stored, not as the area shown before left them, so that a click
        // changes what the box shows.
        const struct {
          rz::TRzCheckBox* Box;
          const QString& Key;
          rz::TRzCheckBox* Part;
        } fields[] = {{RzCheckBox12, dockey::YearEnabled, RzCheckBox9},   {RzCheckBox13, dockey::MonthEnabled, RzCheckBox9},
                      {RzCheckBox14, dockey::DayEnabled, RzCheckBox9},    {RzCheckBox15, dockey::HourEnabled, RzCheckBox10},
                      {RzCheckBox16, dockey::MinuteEnabled, RzCheckBox10}, {RzCheckBox17, dockey::SecondEnabled, RzCheckBox10}};
        // A field is ticked only if its part is on and the field itself is shown. With the date
        // switched off, the year box is cleared and greyed even if the area has its year enabled.
        for (const auto& f : fields) {
          f.Box->setEnabled(f.Part->Checked());
          f.Box->SetChecked(f.Part->Checked() && ClockFieldShown(Area, f.Key));
        }
        const struct {
          rz::TColorBox* Box;
          const QString& Key;
        } colours[] = {{cbDate, dockey::DateColor}, {cbTime, dockey::TimeColor}, {cbWeek, dockey::WeekColor}};
        for (const auto& c : colours)
          if (Area->HasAttribute(c.Key)) c.Box->SetSelected(TextToColor(Area->GetAttribute(c.Key)));
      }
      RzEdit1->SetText(Area->GetAttribute(dockey::ExtraText));
      break;
    }
    case TAreaKind::akBackClock:
    case TAreaKind::akWeather: {
      // Countdown and temperature share one page. This flag picks the format list and decides
      // whether the target controls are shown.
      const bool countdown = *kind == TAreaKind::akBackClock;
      TFont font = FontPanel2->Font();
      StringToFont(Area->GetAttribute(dockey::Font), font);
      FontPanel2->SetFont(font);
      for (QWidget* w : std::initializer_list<QWidget*>{Label32, edtTargetDate, Label34, edtTargetTime})
        w->setVisible(countdown);
      // The list is rebuilt at each load because the two kinds offer different formats in the same
      // box.
      EdtTimeFormat->ClearItemsValues();
      const TDMServices* dm = TDMServices::Instance();
      const IFreeNode list = dm && dm->Language ? dm->Language->SelectSingleNode(
                                                      countdown ? QStringLiteral("配置参数/倒计时格式化")
                                                                : QStringLiteral("配置参数/温湿度格式化"))
                                                : IFreeNode();
      // The entry's position serves as its value, and a missing list leaves the box empty.
      for (int i = 0; list && i < list->ChildCount(); ++i)
        EdtTimeFormat->AddItemValue(list->ChildNodes(i)->GetAttribute(QStringLiteral("名称")), QString::number(i));
      rzcbLine->SetChecked(TextToBool(Area->GetAttribute(dockey::SingleLine)));
      // Has to follow the filling above: a position set earlier would point into the other kind's
      // list or into an empty one.
      EdtTimeFormat->SetItemIndex(KindInt(Area, dockey::FormatIndex));
      RzEdit2->SetText(Area->GetAttribute(dockey::ExtraText));
      if (countdown) {
        const QDateTime target = TextToDateTime(Area->GetAttribute(dockey::TargetTime));
        // The stored target is one moment, split over two edits. The date edit gets that day at
        // midnight, so no time of day hides in it.
        edtTargetDate->SetDate(ToDateTime(QDateTime(target.date(), QTime(0, 0))));
        // 1899-12-30 is day zero of TDateTime, so the edit gets only the fraction of a day: 18:00
        // becomes 0.75.
        edtTargetTime->SetTime(ToDateTime(QDateTime(QDate(1899, 12, 30), target.time())));
      }
      break;
    }
    case TAreaKind::akCount: {
      gbVoice->hide();
      rzcbCount_size->SetItemIndex(KindInt(Area, dockey::FontSizeIndex));
      cbCount_color->SetItemIndex(KindInt(Area, dockey::FontColorIndex));
      const QDateTime target = TextToDateTime(Area->GetAttribute(dockey::TargetTime));
      rzdtCount_target_date->SetDate(ToDateTime(QDateTime(target.date(), QTime(0, 0))));
      rzdtCount_target_time->SetTime(ToDateTime(QDateTime(QDate(1899, 12, 30), target.time())));
      // Inverted, because the box stands for the opposite of CountDown: a stored "1" leaves it
      // clear and a "0" ticks it.
      cbCount_notDown->SetChecked(!TextToBool(Area->GetAttribute(dockey::CountDown)));
      rzcbCount_format->SetItemIndex(KindInt(Area, dockey::FormatIndex));
      edtCount_append_front->SetText(Area->GetAttribute(dockey::FrontText));
      edtCount_append_behind->SetText(Area->GetAttribute(dockey::BehindText));
      break;
    }
    // The remaining kinds have nothing to fill on these pages.
    default: break;
  }
  (void)Element;
}

// ---- helpers ----

void TfmMain::NotifyDesignWindow() {
  QPointer<TfmScreenDesign> design = DesignOf(TreeView1->Selected());
  // No design window belongs to the selected node, so there is nothing to tell.
  if (!design) return;
  // Queued, so the window acts only after the current handler has returned to the event loop. The
  // window may be closed in between; the QPointer then reads null and the call is dropped.
  QMetaObject::invokeMethod(
      design, [design] { if (design) design->WMUserMessage(1); }, Qt::QueuedConnection);
}

// ---- text and voice ----

void TfmMain::RzMemo2Change() {
  // The guard used throughout the handlers: while a page is being filled, the controls report
  // changes that come from the document and must not be written back.
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDText*>(SelectedAreaElement());
  if (!area || !element) return;
  // The element takes the text first and the area stores what the element then holds, not the
  // memo's raw text, so document and design screen cannot differ.
  element->SetText(RzMemo2->Text());
  area->SetAttribute(dockey::Content, element->Text());
  // The element is marked before the design window is notified, so the mark is already there when
  // the queued call runs.
  element->SetIsRefresh(true);
  NotifyDesignWindow();
}

// Stores the chosen size in the area and the element, and goes back to a smaller one when the text
// would be taller than the area. Returns true if it had to refuse. The caller must make sure an
// entry is selected, since its text is converted to a number.
bool TfmMain::StoreFittingFontSize(rz::TRzComboBox* Sizes, const IFreeNode& Area, TLEDText& Element) {
  // Text, position and element size are written together, so the three stay in step both for the
  // first choice and for the replacement.
  const auto store = [&] {
    Area->SetAttribute(dockey::FontSize, Sizes->currentText());
    Area->SetAttribute(dockey::FontSizeIndex, QString::number(Sizes->ItemIndex()));
    Element.SetStoredSize(StrToInt(Sizes->currentText()));
  };
  // Stored before it is judged, because the drawn height is asked of the element, which must know
  // the new size first.
  store();
  // Judged by the height the text is drawn at: the card draws a 12 in its 16-dot font.
  const int drawn = Element.LineDots() > 0 ? Element.LineDots() : StrToInt(Sizes->currentText());
  // Equal heights fit: a 16-dot font in an area 16 high is accepted. A 24-dot font in the same
  // area goes on to the alert.
  if (KindInt(Area, dockey::Height) >= drawn) return false;
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  TDMServices::Instance()->ShowAlert(LangText(QStringLiteral("主界面元素/字高度超过分区高度")));
  // Back to the second size, 16, but never up: a refused 12 is drawn as a 16 would be and stays 12.
  const QScopedValueRollback<bool> loading(IsLoading, true);
  // The list is left at position 1 or lower: from position 4 it goes to 1, from 0 it stays at 0,
  // and in a list with one entry it becomes 0. IsLoading is set around this so that the selection
  // does not start the change handler again.
  Sizes->SetItemIndex(std::min({1, Sizes->ItemIndex(), Sizes->Count() - 1}));
  // Overwrites the refused size written by the first call, so it does not remain in the document.
  store();
  return true;
}

void TfmMain::RzComboBox1Change() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDText*>(SelectedAreaElement());
  // Without a selected size there is no number to store or to convert.
  if (!area || !element || RzComboBox1->ItemIndex() < 0) return;
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  StoreFittingFontSize(RzComboBox1, area, *element);
  // Read only after the fitting, which may have lowered the choice: a refused 48 leaves 16 in the
  // box, and the memo then shows 12 points.
  QFont font = RzMemo2->font();
  font.setPointSize(PointsOf(StrToInt(RzComboBox1->currentText())));
  RzMemo2->setFont(font);
  element->SetIsRefresh(true);
  NotifyDesignWindow();
}

void TfmMain::edtTextColorChange() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  auto* element = dynamic_cast<TLEDText*>(SelectedAreaElement());
  if (!area || !element) return;
  // The area keeps the colour as chosen, while the element gets it reduced to what its screen type
  // can light. The choice in the document thus does not depend on that reduction.
  const TColor color = GetComboValue(edtTextColor);
  area->SetAttribute(dockey::FontColor, ColorToText(color));
  area->SetAttribute(dockey::FontColorIndex, QString::number(edtTextColor->ItemIndex()));
  // The memo is coloured with the unreduced colour, as LoadKindPage does from the stored
  // attribute.
  QPalette palette = RzMemo2->palette();
  palette.setColor(QPalette::Text, ToQColor(color));
  RzMemo2->setPalette(palette);
  element->SetFontColor(ReduceColorToPlanes(color, element->LEDScreen()->ScreenType()));
  element->SetIsRefresh(true);
  NotifyDesignWindow();
}

void TfmMain::RzCheckBox6Click() {
  const bool sync = RzCheckBox6->Checked();
  // Done before the IsLoading test on purpose: LoadKindPage calls this handler to bring the
  // controls in line with the box.
  for (QWidget* w : std::initializer_list<QWidget*>{RzComboBox2, RzComboBox3, RzComboBox4, RzComboBox5, lbSpeaker,
                                                   lbSpeakSpeed, lbSpeakCount, lbPromptTone})
    w->setEnabled(sync);
  if (IsLoading) return;
  // Voice settings change nothing drawn, so this and the four list handlers below write the area
  // alone and do not look for an element.
  if (IFreeNode area = SelectedArea()) area->SetAttribute(dockey::SyncSpeak, BoolText(sync));
}

void TfmMain::RzComboBox2Change() {
  if (IsLoading) return;
  // LoadKindPage reads this number back as a list position, so the values of the speaker list have
  // to agree with its positions.
  if (IFreeNode area = SelectedArea()) area->SetAttribute(dockey::Speaker, QString::number(GetComboValue(RzComboBox2)));
}

void TfmMain::RzComboBox3Change() {
  if (IsLoading) return;
  // The text is stored and not the position: the list starts at 1, so speed 3 stands at position
  // 2.
  if (IFreeNode area = SelectedArea()) area->SetAttribute(dockey::SpeakSpeed, RzComboBox3->currentText());
}

void TfmMain::RzComboBox4Change() {
  if (IsLoading) return;
  // Stored as text for the same reason as the speed, and found again by SelectText.
  if (IFreeNode area = SelectedArea()) area->SetAttribute(dockey::SpeakCount, RzComboBox4->currentText());
}

void TfmMain::RzComboBox5Change() {
  if (IsLoading) return;
  // A number, as for the speaker, and read back as a position.
  if (IFreeNode area = SelectedArea()) area->SetAttribute(dockey::PromptTone, QString::number(GetComboValue(RzComboBox5)));
}

// ---- analog clock ----

void TfmMain::virtuClockChange() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  // The cast gives null for another kind of area, so a late change report cannot write a clock
  // colour into it.
  auto* element = dynamic_cast<TLEDVirtualClock*>(SelectedAreaElement());
  if (!area || !element) return;
  const TColor color = GetComboValue(virtuClock);
  area->SetAttribute(dockey::FontColor, ColorToText(color));
  area->SetAttribute(dockey::FontColorIndex, QString::number(virtuClock->ItemIndex()));
  element->SetColor(ReduceColorToPlanes(color, element->LEDScreen()->ScreenType()));
}

// ---- clock ----

namespace {

// The selected clock's node and element, or nothing.
template <class T>
std::pair<IFreeNode, T*> SelectedKind(const IFreeNode& Area, TLEDElement* Element) {
  // A null Element stays null through dynamic_cast. The pair is filled completely or not at all,
  // so handlers need to test only the element: if it is there, the node is too. T may be a base
  // class, as with TLEDClock, where one handler serves several kinds of clock.
  auto* e = dynamic_cast<T*>(Element);
  if (!Area || !e) return {};
  return {Area, e};
}

}  // namespace

// Each clock handler prepares the clock before it changes it and, where the change builds its format, builds
// it again from the switches as they then stand: a field left out by its box stays out of what the design
// screen shows and the card gets whatever is changed after it.
void TfmMain::rzrbLineClockClick() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // Comes before the first write, both to the area and to the element. The same order is kept in
  // the clock handlers that follow.
  PrepareClockChange(*element);
  area->SetAttribute(dockey::SingleLine, BoolText(rzrbLineClock->Checked()));
  element->SetSingleLine(rzrbLineClock->Checked());
  // The format is composed after the element has the new setting, and only then read for the area.
  // Swapping these steps would store the format from before the change.
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::RzRadioButton4Click() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // The same attribute as for the other radio button, seen from the opposite side: choosing
  // several lines stores false for SingleLine.
  area->SetAttribute(dockey::SingleLine, BoolText(!RzRadioButton4->Checked()));
  element->SetSingleLine(!RzRadioButton4->Checked());
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::dtFormatsChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // The text is stored and not the position, so the format stays the same when the language, and
  // with it the list, changes.
  area->SetAttribute(dockey::DateFormat, dtFormats->currentText());
  element->SetDateFormat(dtFormats->currentText());
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::tmFormatsChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // Stored as text like the date format, and brought into the display format by the same sequence
  // of steps.
  area->SetAttribute(dockey::TimeFormat, tmFormats->currentText());
  element->SetTimeFormat(tmFormats->currentText());
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::wkFormatsChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // Stored as text as well; the weekday has no field boxes, so this format and its switch are all
  // that shape it.
  area->SetAttribute(dockey::WeekFormat, wkFormats->currentText());
  element->SetWeekFormat(wkFormats->currentText());
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

namespace {

// Describes one clock part to ClockPartClick, so that date, time and weekday can share the code
// behind their switches.
struct TClockPart {
  rz::TRzCheckBox* Box;
  // May be null for a part without a format list; ClockPartClick tests for it.
  rz::TRzComboBox* Formats;
  std::vector<rz::TRzCheckBox*> Fields;
  // A reference, not a copy: it has to name a key that outlives the call, such as the dockey
  // constants used below.
  const QString& Key;
  void (TLEDTimeClock::*Set)(bool);
};

}  // namespace

// The part's format list and its field boxes follow the part's box, also while loading.
static void ClockPartClick(TfmMain& Main, const TClockPart& Part) {
  // The controls are updated first, before the loading test, so they follow the switch in both
  // cases. Only the writing below is skipped during loading.
  const bool on = Part.Box->Checked();
  if (Part.Formats) Part.Formats->setEnabled(on);
  // Switching a part on ticks all its fields, also one the user had left out before. Switching it
  // off clears and greys them.
  for (rz::TRzCheckBox* field : Part.Fields) {
    field->setEnabled(on);
    field->SetChecked(on);
  }
  if (Main.IsLoading) return;
  IFreeNode area = Main.FindElementXML(Main.TreeView1->Selected());
  TfmScreenDesign* design = Main.DesignOf(Main.TreeView1->Selected());
  // Without a design window, or when its active element is no time clock, the result is null and
  // nothing is written.
  auto* element = design ? dynamic_cast<TLEDTimeClock*>(design->LEDScreen1->ActiveElement()) : nullptr;
  if (!area || !element) return;
  PrepareClockChange(*element);
  // Area and element are both updated before the format is composed, so the new display format
  // already has the part in or out.
  area->SetAttribute(Part.Key, BoolText(on));
  (element->*Part.Set)(on);
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::RzCheckBox9Click() {
  // The date part governs year, month and day.
  ClockPartClick(*this, {RzCheckBox9, dtFormats, {RzCheckBox12, RzCheckBox13, RzCheckBox14}, dockey::DateEnabled,
                         &TLEDTimeClock::SetDateEnable});
}

void TfmMain::RzCheckBox10Click() {
  // The time part governs hour, minute and second.
  ClockPartClick(*this, {RzCheckBox10, tmFormats, {RzCheckBox15, RzCheckBox16, RzCheckBox17}, dockey::TimeEnabled,
                         &TLEDTimeClock::SetTimeEnable});
}

void TfmMain::RzCheckBox11Click() {
  // The weekday is shown or left out as a whole, hence the empty list of fields.
  ClockPartClick(*this, {RzCheckBox11, wkFormats, {}, dockey::WeekEnabled, &TLEDTimeClock::SetWeekEnable});
}

void TfmMain::ClockFieldClick(rz::TRzCheckBox* Box) {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // Links each field box to its attribute and its setter. A new field needs a row here, one in the
  // matching table of LoadKindPage and a place in the field list of its part's click handler.
  const struct {
    rz::TRzCheckBox* Box;
    const QString& Key;
    void (TLEDTimeClock::*Set)(bool);
  } fields[] = {{RzCheckBox12, dockey::YearEnabled, &TLEDTimeClock::SetYearEnable},
                {RzCheckBox13, dockey::MonthEnabled, &TLEDTimeClock::SetMonthEnable},
                {RzCheckBox14, dockey::DayEnabled, &TLEDTimeClock::SetDayEnable},
                {RzCheckBox15, dockey::HourEnabled, &TLEDTimeClock::SetHoursEnable},
                {RzCheckBox16, dockey::MinuteEnabled, &TLEDTimeClock::SetMinuteEnable},
                {RzCheckBox17, dockey::SecondEnabled, &TLEDTimeClock::SetSecondsEnable}};
  for (const auto& f : fields) {
    // Only the row of the clicked box is written; the other fields keep what the area has stored
    // for them.
    if (f.Box != Box) continue;
    area->SetAttribute(f.Key, BoolText(Box->Checked()));
    (element->*f.Set)(Box->Checked());
  }
  // Built once after the loop, when the clicked field has its new state, so the stored display
  // format matches the switches.
  BuildClockFormat(*element);
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::cbDateChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // The part colour is stored without composing the format again, since it does not enter the
  // display format. It also goes to the element unreduced, unlike the font colour of a text.
  area->SetAttribute(dockey::DateColor, ColorToText(GetComboValue(cbDate)));
  element->SetDateColor(GetComboValue(cbDate));
}

void TfmMain::cbTimeChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // Same path as the date colour: prepare, store, then set on the element.
  area->SetAttribute(dockey::TimeColor, ColorToText(GetComboValue(cbTime)));
  element->SetTimeColor(GetComboValue(cbTime));
}

void TfmMain::cbWeekChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDTimeClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  PrepareClockChange(*element);
  // Same path as the date colour, for the weekday part.
  area->SetAttribute(dockey::WeekColor, ColorToText(GetComboValue(cbWeek)));
  element->SetWeekColor(GetComboValue(cbWeek));
}

void TfmMain::RzEdit1Change() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // The base type TLEDClock is enough to set the text. Only a time clock has a format composed
  // from switches, so preparing and building are done for that kind alone.
  auto* clock = dynamic_cast<TLEDTimeClock*>(element);
  if (clock) PrepareClockChange(*clock);
  area->SetAttribute(dockey::ExtraText, RzEdit1->Text());
  element->SetText(RzEdit1->Text());
  if (clock) BuildClockFormat(*clock);
  // Read back last, because the added text is part of the change to the format the element now
  // reports.
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::RzEdit2Change() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // The counterpart of RzEdit1Change for the countdown and temperature page, whose clocks are not
  // built from switches and need no preparing.
  area->SetAttribute(dockey::ExtraText, RzEdit2->Text());
  element->SetText(RzEdit2->Text());
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

// Applies a panel's font to the selected clock, whichever of the two panels reports it. The font
// is stored first and then checked against the area's height; if it is too tall, size 8 replaces
// it in the panel, the area and the element.
void TfmMain::ApplyClockFont(TFontPanel* Panel) {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  if (auto* clock = dynamic_cast<TLEDTimeClock*>(element)) PrepareClockChange(*clock);
  // The area stores the panel's font itself. The element gets a version adapted to its screen
  // type, so that adaptation does not reach the document.
  area->SetAttribute(dockey::Font, FontToString(Panel->Font()));
  element->SetFontDiv(TemplateFontDiv(Panel->Font()));
  element->SetFont(FontOnScreen(Panel->Font(), element->LEDScreen()->ScreenType()));
  // One full-height Chinese character serves as the measure for the whole font, taken from the
  // panel's font and not from the element's.
  const int height = QFontMetrics(Panel->Font().ToQFont()).boundingRect(QStringLiteral("高")).height();
  if (height > KindInt(area, dockey::Height)) {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    TDMServices::Instance()->ShowAlert(LangText(QStringLiteral("主界面元素/字高度超过分区高度")));
    // Only the size is changed; family, style and colour stay as the user chose them.
    TFont font = Panel->Font();
    font.Size = 8;
    // The panel is inside its own change report here and tells nothing more.
    Panel->SetFont(font);
    // The size list is set as well, so that it shows the size now in force and not the refused
    // one.
    Panel->FontSizes()->SetItemIndex(Panel->FontSizes()->findText(QStringLiteral("8")));
    // Replaces the refused font that was written above, so document, panel and element end up with
    // the same size.
    area->SetAttribute(dockey::Font, FontToString(font));
    element->SetFont(FontOnScreen(font, element->LEDScreen()->ScreenType()));
  }
}

// Both panels share ApplyClockFont; each passes itself, since the font is read from and corrected
// in the panel that changed.
void TfmMain::FontPanel1FontChange() { ApplyClockFont(FontPanel1); }
void TfmMain::FontPanel2FontChange() { ApplyClockFont(FontPanel2); }

void TfmMain::RzMemo1Change() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  if (auto* clock = dynamic_cast<TLEDTimeClock*>(element)) PrepareClockChange(*clock);
  // The memo's text is taken as the complete display format. BuildClockFormat is left out here on
  // purpose: it would compose the format from the switches and overwrite the typed one.
  area->SetAttribute(dockey::DisplayFormat, RzMemo1->Text());
  element->SetDispalyFormat(RzMemo1->Text());
  element->RefreshBitmap();
}

// ---- countdown and temperature ----

void TfmMain::EdtTimeFormatChange() {
  if (IsLoading) return;
  IFreeNode area = SelectedArea();
  TLEDElement* selected = SelectedAreaElement();
  // An empty selection has neither a position nor a format to store.
  if (!area || !selected || EdtTimeFormat->ItemIndex() < 0) return;
  // The placeholders are converted before storing, so the area's Format holds items such as
  // "%0.2d". A temperature format without them passes through unchanged.
  const QString format = CountdownFormat(EdtTimeFormat->currentText());
  // The same list serves two kinds of element, told apart here by type. In both branches the
  // element takes the format before its display format is read, because the latter is derived from
  // it.
  if (auto* countdown = dynamic_cast<TLEDBackClock*>(selected)) {
    area->SetAttribute(dockey::FormatIndex, QString::number(EdtTimeFormat->ItemIndex()));
    area->SetAttribute(dockey::Format, format);
    countdown->SetBackFormat(format);
    area->SetAttribute(dockey::DisplayFormat, countdown->DispalyFormat());
    countdown->RefreshBitmap();
  } else if (auto* weather = dynamic_cast<TLEDWeatherClock*>(selected)) {
    area->SetAttribute(dockey::FormatIndex, QString::number(EdtTimeFormat->ItemIndex()));
    area->SetAttribute(dockey::Format, format);
    weather->SetWetherFormat(format);
    area->SetAttribute(dockey::DisplayFormat, weather->DispalyFormat());
    weather->RefreshBitmap();
  }
}

void TfmMain::rzcbLineClick() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // Written as a digit here, whereas the clock page writes a word to the same attribute.
  // TextToBool reads either when the area is loaded.
  area->SetAttribute(dockey::SingleLine, BoolToText(rzcbLine->Checked(), TBoolForm::bfNumber));
  element->SetSingleLine(rzcbLine->Checked());
  area->SetAttribute(dockey::DisplayFormat, element->DispalyFormat());
}

void TfmMain::StoreTarget(rz::TRzDateTimeEdit* DateEdit, rz::TRzDateTimeEdit* TimeEdit) {
  // Both edits must read, because the target is stored as one value. While a date is still half
  // typed nothing is written, and the last complete target stays in the area.
  if (IsLoading || !TypedValueReads(DateEdit) || !TypedValueReads(TimeEdit)) return;
  auto [area, element] = SelectedKind<TLEDBackClock>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // Only the day is taken from the first edit and only the time of day from the second, so
  // whatever else their values carry is dropped.
  const QDateTime target(FromDateTime(DateEdit->Date()).date(), FromDateTime(TimeEdit->Time()).time());
  const QString text = DateToText(target.date()) + u' ' + TimeToText(target.time());
  area->SetAttribute(dockey::TargetTime, text);
  // The element gets the target parsed back from the stored text and not the original value. It
  // then counts to exactly the moment it would have after the document is loaded again.
  element->SetTargetTime(TextToDateTime(text));
  element->RefreshBitmap();
}

// A change in either edit stores the whole target, so both handlers pass the same pair.
void TfmMain::edtTargetDateChange() { StoreTarget(edtTargetDate, edtTargetTime); }
void TfmMain::edtTargetTimeChange() { StoreTarget(edtTargetDate, edtTargetTime); }

// ---- count text ----

void TfmMain::rzcbCount_formatChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  // Guards the position as well as the element: without a selected entry the area would get -1 and
  // an empty format.
  if (!element || rzcbCount_format->ItemIndex() < 0) return;
  // Stored as it stands in the list, without the placeholder conversion that the countdown's
  // formats go through.
  area->SetAttribute(dockey::Format, rzcbCount_format->currentText());
  area->SetAttribute(dockey::FormatIndex, QString::number(rzcbCount_format->ItemIndex()));
  element->SetBackFormat(rzcbCount_format->currentText());
}

void TfmMain::rzcbCount_sizeChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element || rzcbCount_size->ItemIndex() < 0) return;
  // The card draws the count in its own font of that size: a taller one is cut, as for a text.
  StoreFittingFontSize(rzcbCount_size, area, *element);
  // The picture is redrawn after the fitting, so it shows the size that was finally accepted.
  element->RefreshBitmap();
}

void TfmMain::cbCount_colorChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // As for a text, the area keeps the chosen colour and its position, and the element draws the
  // reduced one.
  const TColor color = GetComboValue(cbCount_color);
  area->SetAttribute(dockey::FontColor, ColorToText(color));
  area->SetAttribute(dockey::FontColorIndex, QString::number(cbCount_color->ItemIndex()));
  element->SetFontColor(ReduceColorToPlanes(color, element->LEDScreen()->ScreenType()));
  element->RefreshBitmap();
}

void TfmMain::cbCount_notDownClick() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // Ticked stores "0" and tells the element not to count down; cleared stores "1". LoadKindPage
  // inverts the value in the same way, and the two places must be changed together.
  area->SetAttribute(dockey::CountDown, cbCount_notDown->Checked() ? QStringLiteral("0") : QStringLiteral("1"));
  element->SetDown(!cbCount_notDown->Checked());
}

void TfmMain::rzdtCount_target_dateChange() {
  if (IsLoading || !TypedValueReads(rzdtCount_target_date)) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // The element is set first and holds the other half of the target. The area then gets the
  // combined date and time from it, so changing the day leaves the time as it was.
  element->SetTarget_date(FromDateTime(rzdtCount_target_date->Date()).date());
  area->SetAttribute(dockey::TargetTime, DateTimeToText(element->Target_dateTime()));
}

void TfmMain::rzdtCount_target_timeChange() {
  if (IsLoading || !TypedValueReads(rzdtCount_target_time)) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // The reverse of the date handler: only the time of day is replaced, and the day comes from the
  // element when the whole target is written.
  element->SetTarget_time(FromDateTime(rzdtCount_target_time->Time()).time());
  area->SetAttribute(dockey::TargetTime, DateTimeToText(element->Target_dateTime()));
}

void TfmMain::edtCount_append_frontChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // An empty text is stored too, so clearing the edit removes the text before the count instead of
  // leaving the old one.
  area->SetAttribute(dockey::FrontText, edtCount_append_front->Text());
  element->SetAppendFront(edtCount_append_front->Text());
}

void TfmMain::edtCount_append_behindChange() {
  if (IsLoading) return;
  auto [area, element] = SelectedKind<TLEDCount>(SelectedArea(), SelectedAreaElement());
  if (!element) return;
  // The same for the text after the count; the two are separate attributes and can be changed
  // independently.
  area->SetAttribute(dockey::BehindText, edtCount_append_behind->Text());
  element->SetAppendBehind(edtCount_append_behind->Text());
}

}  // namespace tavrino
