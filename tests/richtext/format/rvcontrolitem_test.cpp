/*
 * Checks controls embedded in a document as items: how they are sized and placed, how the document
 * finds and changes them, and how they are saved and loaded. A test document plays the owner,
 * handing out controls by name and giving the text that stands for a control in other formats. The
 * record tests save a document to bytes and load them into a fresh one, or load hand-made records
 * with unknown or cut content. Tests that stream a control's body must register its class first.
 */
#include "richtext/document/rvcontrolitem.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>

#include "../document/rvtestdata.h"
#include "rvftestio.h"
#include "platform/base/componentstream.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;
using tavrino::TComponentReader;
using tavrino::TComponentWriter;

namespace {

// A root that hands out controls by name, as the application's event does.
class TControlDoc : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  // Keeps the names in the order they were requested, so a test can tell that the loader asked
  // once and for the right control.
  QStringList Asked;
  // Left unset, it makes the owner answer with null, which is the case of a control nobody can
  // supply.
  std::function<QObject*(const QString&)> Make;
  QString ComponentText;
  QObject* RVFControlNeeded(const QString& name, const TRVTag&) override {
    Asked << name;
    return Make ? Make(name) : nullptr;
  }
  QString SaveComponentToFile(const QString&, QObject*, TRVSaveFormat format) override {
    // The format's number is appended so that a test sees which format was requested: "[ctl]"
    // asked for with format 0 gives "[ctl]0". An empty text stays empty, without a number.
    return ComponentText.isEmpty() ? QString() : ComponentText + QString::number(format);
  }
};

// The edit class the tests' documents may hold: its text and length limit stream.
void RegisterTestEdit() {
  // Two tests call this and may run in one process, so registering the same name again has to
  // work. The writer and reader handle only what is special to the edit; geometry, enabled state
  // and object name survive the round trip without being mentioned here.
  RegisterRVControlClass(
      {"TTestEdit", &QLineEdit::staticMetaObject, [] { return std::make_unique<QLineEdit>(); },
       [](const QWidget& w, TComponentWriter& writer) {
         const auto& edit = static_cast<const QLineEdit&>(w);
         writer.WritePropName("Text");
         writer.WriteString(edit.text());
         // 32767 is the default of QLineEdit, so it is left out, and a newly created edit already
         // has it when the property is absent.
         if (edit.maxLength() != 32767) {
           writer.WritePropName("MaxLength");
           writer.WriteInteger(edit.maxLength());
         }
       },
       [](QWidget& w, TComponentReader& r, QByteArrayView name) {
         auto& edit = static_cast<QLineEdit&>(w);
         // A known name must also have its value read, or the reader would stand in the wrong
         // place for the next property. Returning false tells the caller that the name is unknown.
         if (name == "Text")
           edit.setText(r.ReadString(name));
         else if (name == "MaxLength")
           edit.setMaxLength(int(r.ReadInteger(name, 0, 32767)));
         else
           return false;
         return true;
       }});
}

TEST(ControlItems, PercentWidthsFollowTheDocument) {
  // The test owns the style and the document gets a raw pointer, so the style is declared first
  // and outlives the document.
  auto style = MakeStyle(1, 1);
  TTestRVData d(style.get());
  auto* button = new QPushButton;
  button->resize(100, 24);
  TRVControlItemInfo item(&d, button, rvvaBaseline);
  item.PercentWidth = 50;
  item.Spacing = 0;
  auto canvas = TCanvas::CreateMeasuringCanvas();
  TRVDrawLineInfo dli;
  // The shift starts at 5 so that the 0 expected below shows it was really written.
  int hShift = 5, desc = 0;
  item.OnDocWidthChange(600, dli, false, *canvas, &d, nullptr, hShift, desc, false, false, false);
  // 50 percent of 600 is 300. Only the width follows the document; the height stays 24.
  EXPECT_EQ(button->width(), 300);
  EXPECT_EQ(dli.Width, 300);
  EXPECT_EQ(dli.Height, 24);
  EXPECT_EQ(hShift, 0);
  // Printing sizes the draw item only.
  item.OnDocWidthChange(400, dli, true, *canvas, &d, nullptr, hShift, desc, false, false, false);
  // The printing call computed 50 percent of 400, which is 200, for the draw item, and the control
  // on the screen must keep its 300.
  EXPECT_EQ(button->width(), 300);
  EXPECT_EQ(dli.Width, 200);
  // The percentage covers the spacing as well: the item still takes 300, the control gets 300 - 2
  // * 1 = 298, and the height becomes 24 + 2 = 26.
  item.Spacing = 1;
  item.OnDocWidthChange(600, dli, false, *canvas, &d, nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(dli.Width, 300);
  EXPECT_EQ(button->width(), 298);
  EXPECT_EQ(dli.Height, 26);
  EXPECT_EQ(desc, 1);
  item.BorderWidth = 2;
  // Each side takes the spacing of 1 plus the border of 2. A percentage width can shrink, so the
  // least width is a fixed 20 plus these 6, while without a percentage it is the control's 298
  // plus 6.
  EXPECT_EQ(item.GetMinWidth(nullptr, nullptr, &d), 20 + 2 * 3) << "whatever the control's own width";
  EXPECT_TRUE(item.GetBoolValueEx(rvbpActualPrintSize, style.get()));
  item.PercentWidth = 0;
  EXPECT_EQ(item.GetMinWidth(nullptr, nullptr, &d), 298 + 6);
  EXPECT_EQ(item.GetWidth(style.get()), 298 + 6);
  EXPECT_FALSE(item.GetBoolValueEx(rvbpActualPrintSize, style.get()));
}

TEST(ControlItems, PlacedAfterFormattingAndVisibility) {
  auto style = MakeStyle(1, 1);
  TTestRVData d(style.get());
  auto* edit = new QLineEdit;
  TRVControlItemInfo item(&d, edit, rvvaBaseline);
  // With false the top, 71, is found in the rvTag property; with true, below, it is the control's
  // real y.
  item.AdjustInserted(40, 70, false, &d);
  EXPECT_EQ(edit->x(), 41);
  EXPECT_EQ(edit->property("rvTag").toInt(), 71);
  item.AdjustInserted(40, 70, true, &d);
  EXPECT_EQ(edit->y(), 71);
  // Without a parent only the item changes.
  EXPECT_TRUE(item.SetExtraIntProperty(rvepVisible, 0));
  EXPECT_FALSE(item.Visible());
  // Starts at 1 so that reading back 0 proves the value was written.
  int v = 1;
  EXPECT_TRUE(item.GetExtraIntProperty(rvepVisible, v));
  EXPECT_EQ(v, 0);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  // Smaller than the control on purpose, so that printing has to enlarge it.
  TBitmap page(10, 10);
  EXPECT_FALSE(item.PrintToBitmap(page, false, TRVDrawLineInfo(), nullptr, rvcmColor, nullptr)) << "hidden prints nothing";
  EXPECT_TRUE(item.SetExtraIntProperty(rvepVisible, 1));
  EXPECT_TRUE(item.PrintToBitmap(page, false, TRVDrawLineInfo(), nullptr, rvcmColor, nullptr));
  EXPECT_GE(page.Width(), edit->width()) << "the page grows to the control's image";
  // A least height on a page lets the printed image split over pages.
  EXPECT_EQ(item.CreatePrintingDrawItem(&d, nullptr, nullptr), nullptr);
  item.SetExtraIntProperty(rvepMinHeightOnPage, 10);
  const auto split = item.CreatePrintingDrawItem(&d, nullptr, nullptr);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->Width, item.GetWidthEx(style.get(), nullptr));
  EXPECT_EQ(split->Height, item.GetHeightEx(style.get(), nullptr));
  auto* label = new QWidget;
  label->setFocusPolicy(Qt::NoFocus);
  TRVControlItemInfo unfocusable(&d, label, rvvaBaseline);
  EXPECT_FALSE(unfocusable.GetBoolValueEx(rvbpAllowsFocus, style.get()));
}

TEST(ControlItems, DocumentAddsFindsAndChangesControls) {
  auto style = MakeStyle(1, 1);
  TControlDoc d(style.get());
  d.AddNL("text", 0, 0);
  auto* edit = new QLineEdit;
  d.AddControlEx("ed", edit, -1, rvvaMiddle);
  EXPECT_EQ(d.FindControlItemNo(edit), 1);
  // Searching for null must not match an item; it gives -1 like a control that is not there.
  EXPECT_EQ(d.FindControlItemNo(nullptr), -1);
  TRVAnsiString name;
  QWidget* control = nullptr;
  TRVVAlign vAlign = rvvaBaseline;
  TRVTag tag;
  d.GetControlInfo(1, name, control, vAlign, tag);
  EXPECT_EQ(name, "ed");
  EXPECT_EQ(control, edit);
  EXPECT_EQ(vAlign, rvvaMiddle);
  // The result follows the alignment, not the name or the tag. The first call sets a new name and
  // tag but keeps rvvaMiddle and gives false; the second changes the alignment and gives true.
  EXPECT_FALSE(d.SetControlInfo(1, "e2", rvvaMiddle, int32_t{4}));
  EXPECT_TRUE(d.SetControlInfo(1, "e2", rvvaAbsTop, int32_t{4}));
  EXPECT_EQ(d.GetItem(1)->ItemText, "e2");
  // Item 0 is plain text, so asking for its control raises instead of returning an empty answer.
  EXPECT_THROW(d.GetControlInfo(0, name, control, vAlign, tag), EDaruZadeError);

  // Other formats take what the owner says stands for the control.
  d.ComponentText = "[ctl]";
  EXPECT_EQ(d.GetItem(1)->AsText(80, &d, {}, true, true, 0), "[ctl]0");
}

TEST(ControlRecords, WithoutTheBodyTheApplicationGivesTheControlByName) {
  auto style = MakeStyle(1, 1);
  TControlDoc d(style.get());
  d.AddControlEx("named", new QLineEdit, 0, rvvaBaseline);
  // The option to save control bodies is not set, so the record carries only the name line, and
  // loading depends on the owner.
  const QByteArray bytes = SaveRVFBytes(d);
  EXPECT_TRUE(bytes.contains("\r\n-5 1 0 0 1 0 0\r\nnamed\r\n")) << bytes.toStdString();
  TControlDoc back(style.get());
  auto* given = new QLineEdit;
  // The lambda ignores the name it gets; that the right one was requested is checked through
  // Asked.
  back.Make = [&](const QString&) { return given; };
  ASSERT_TRUE(LoadRVFBytes(back, bytes));
  EXPECT_EQ(back.Asked, QStringList{"named"});
  ASSERT_EQ(back.ItemCount(), 1);
  EXPECT_EQ(static_cast<TRVControlItemInfo*>(back.GetItem(0))->Control(), given);
  // No control given: the item is not valid and is left out.
  TControlDoc none(style.get());
  // A missing control is no load error: loading succeeds and only the item is dropped.
  ASSERT_TRUE(LoadRVFBytes(none, bytes));
  EXPECT_EQ(none.ItemCount(), 0);
}

TEST(ControlRecords, RegisteredControlsRoundTripInTextAndBinary) {
  RegisterTestEdit();
  auto style = MakeStyle(1, 1);
  for (TRVFOptions options : {TRVFOptions(rvfoSaveControlsBody), TRVFOptions(rvfoSaveControlsBody | rvfoSaveBinary)}) {
    TControlDoc d(style.get());
    d.RVFOptions = options;
    auto* edit = new QLineEdit;
    edit->setObjectName("Edit1");
    edit->setText(QStringLiteral("你好 \"x\""));
    // Must differ from the default, or the MaxLength property would not be written and its way
    // back would go unchecked. The text has 6 characters, so the limit of 12 does not cut it.
    edit->setMaxLength(12);
    edit->setGeometry(3, 4, 90, 21);
    edit->setEnabled(false);
    auto item = std::make_unique<TRVControlItemInfo>(&d, edit, rvvaBaseline);
    item->SetExtraIntProperty(rvepResizable, 1);
    item->PercentWidth = 0;
    item->ParaNo = 0;
    d.AddItem("ctl", std::move(item));
    const QByteArray bytes = SaveRVFBytes(d);
    // The digit that differs between the two rounds is 2 for a binary body and 0 for a text one.
    // The lines after it are the item's name, the class and the one extra property that was set,
    // followed by the body.
    EXPECT_TRUE(bytes.contains("\r\n-5 4 0 0 " + QByteArray(options & rvfoSaveBinary ? "2" : "0") +
                               " 0 0\r\nctl\r\nTTestEdit\r\nresizable=1\r\n"))
        << bytes.toStdString();
    TControlDoc back(style.get());
    back.RVFOptions = options;
    ASSERT_TRUE(LoadRVFBytes(back, bytes)) << options;
    ASSERT_EQ(back.ItemCount(), 1);
    auto* read = dynamic_cast<TRVControlItemInfo*>(back.GetItem(0));
    ASSERT_TRUE(read && read->Control());
    auto* readEdit = qobject_cast<QLineEdit*>(read->Control());
    ASSERT_TRUE(readEdit);
    EXPECT_EQ(readEdit->text(), edit->text());
    EXPECT_EQ(readEdit->maxLength(), 12);
    EXPECT_EQ(readEdit->geometry(), QRect(3, 4, 90, 21));
    EXPECT_FALSE(readEdit->isEnabled());
    EXPECT_EQ(readEdit->objectName(), "Edit1");
    EXPECT_TRUE(read->Resizable());
    // Saving the loaded document again must give the same bytes, which also catches changes in
    // values not compared one by one above.
    EXPECT_EQ(SaveRVFBytes(back), bytes);
    EXPECT_EQ(back.RVFWarnings, 0u);
  }
}

TEST(ControlRecords, UnknownClassesPropertiesAndCutStreams) {
  RegisterTestEdit();
  auto style = MakeStyle(1, 1);
  // A stream naming a class the program never registered.
  QByteArray foreign;
  {
    TComponentWriter w(foreign);
    w.WriteSignature();
    w.WriteComponentHeader({0, 0, "TEvilControl", "X"});
    w.WritePropName("Width");
    w.WriteInteger(10);
    // The first end closes the property list, the second the list of child components, which is
    // empty.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  QByteArray unknownProperty;
  {
    TComponentWriter w(unknownProperty);
    w.WriteSignature();
    w.WriteComponentHeader({0, 0, "TTestEdit", "E"});
    // The unknown property stands before Text, so the reader must skip exactly its value to reach
    // "kept".
    w.WritePropName("Flavour");
    w.WriteString("salty");
    w.WritePropName("Text");
    w.WriteString("kept");
    w.WriteListEnd();
    w.WriteListEnd();
  }
  // Builds a whole document by hand: a header line, then one control record of three lines, namely
  // the name "c", the class and the component in upper-case hex.
  auto record = [](const QByteArray& cls, const QByteArray& component) {
    return "-8 1 3 1\r\n-5 3 0 0 0 0 0\r\nc\r\n" + cls + "\r\n" + component.toHex().toUpper() + "\r\n";
  };
  // An unregistered class sets its warning whether or not it is ignored; the option only decides
  // if loading goes on without the item. An ignored unknown property keeps the item and warns, but
  // without the option loading fails with no warning. The class line decides which control is
  // created, so a foreign class inside the stream still loads as TTestEdit. Ignoring unknown
  // properties does not help a component cut after 20 bytes.
  struct Case {
    const char* name;
    QByteArray stream;
    TRVFOptions options;
    bool ok;
    int items;
    TRVFWarnings warnings;
  } cases[] = {
      {"unregistered class", record("TEvilControl", foreign), 0, false, 0, rvfwUnknownCtrls},
      {"unregistered class ignored", record("TEvilControl", foreign), rvfoIgnoreUnknownCtrls, true, 0,
       rvfwUnknownCtrls},
      {"class line registered, stream not", record("TTestEdit", foreign), 0, true, 1, 0},
      {"unknown property", record("TTestEdit", unknownProperty), 0, false, 0, 0},
      {"unknown property ignored", record("TTestEdit", unknownProperty), rvfoIgnoreUnknownCtrlProperties, true, 1,
       rvfwUnknownCtrlProperties},
      {"cut component", record("TTestEdit", unknownProperty.left(20)), rvfoIgnoreUnknownCtrlProperties, false, 0, 0},
      {"odd hex", "-8 1 3 1\r\n-5 3 0 0 0 0 0\r\nc\r\nTTestEdit\r\n545046\r\n", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    // A new document for each case, so items and warnings do not carry over.
    TControlDoc d(style.get());
    d.RVFOptions = c.options;
    EXPECT_EQ(LoadRVFBytes(d, c.stream), c.ok) << c.name;
    EXPECT_EQ(d.ItemCount(), c.items) << c.name;
    EXPECT_EQ(d.RVFWarnings, c.warnings) << c.name;
  }
  QWidget* control = nullptr;
  // Nine bytes end before the component is complete; loading reports failure and leaves the
  // pointer null.
  EXPECT_FALSE(LoadComponentFromBytes(foreign.left(9), control, {}, nullptr, nullptr));
  EXPECT_EQ(control, nullptr);
  // Flavour is unknown here too, yet with a callback given loading succeeds, and Text after it is
  // still read.
  EXPECT_TRUE(LoadComponentFromBytes(unknownProperty, control, {}, [](const QString&) {}, nullptr));
  ASSERT_TRUE(control);
  EXPECT_EQ(static_cast<QLineEdit*>(control)->text(), "kept");
  // Loaded directly, the control belongs to no item, so the test has to free it.
  delete control;
}

}  // namespace

namespace {

// A hidden control's RTF from the owner is hidden text: the hidden-text keyword ends with its space, so a text
// starting with a letter is not read as part of the keyword ("\vButton" would be an unknown word, dropped).
TEST(ControlRecords, AHiddenControlsRTFKeepsTheOwnersText) {
  auto style = MakeStyle(1, 1);
  TControlDoc d(style.get());
  d.AddNL("text", 0, 0);
  d.AddControlEx("ed", new QLineEdit, -1, rvvaBaseline);
  static_cast<TRVControlItemInfo*>(d.GetItem(1))->Hidden = true;
  d.ComponentText = "Button";
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(d.SaveRTFToStream(out, {}, false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true, false));
  const QByteArray rtf = out.data();
  // The number of the RTF format comes from SaveComponentToFile of the test document, so it also
  // proves that the owner was asked for RTF. The brace right after it ends the hidden group.
  EXPECT_TRUE(rtf.contains("{\\v Button" + QByteArray::number(rvsfRTF) + '}')) << rtf.constData();
  // A hidden label's text likewise.
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("cat"));
  label->ParaNo = -1;
  label->Hidden = true;
  d.AddItem(QString(), std::move(label));
  // A second buffer, so that the label is looked for in the new export only.
  QBuffer again;
  again.open(QIODevice::WriteOnly);
  ASSERT_TRUE(d.SaveRTFToStream(again, {}, false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true, false));
  // No format number follows "cat": a label writes its own text and does not take it from the
  // owner.
  EXPECT_TRUE(again.data().contains("{\\v cat}")) << again.data().constData();
}

}  // namespace
