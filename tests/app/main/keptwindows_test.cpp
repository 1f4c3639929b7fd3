// Windows the main window makes once and keeps (its dialogs, its device windows and its property pages):
// used for one object, where it can with a card read, and then shown for another and for a new one, each
// shows every field and stores or sends what a window made afresh shows, stores and sends for it.
//
// A row names how the main window shows its window for the objects A, B and a new one, and the fields it
// compares (every field under the named pages: edits, lists, boxes, buttons, bars, labels, with their enabled
// and hidden states). The kept window is used for A as a user would use it: a card read where it has one,
// then every field it lets the user change is changed, and the window is left (cancelled where it asks).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <map>

#include "app/device/autopoweroff.h"
#include "app/device/device.h"
#include "app/device/editdevice.h"
#include "app/device/lightset.h"
#include "app/device/progressshow.h"
#include "app/device/savetoudisk.h"
#include "app/device/sendcommand.h"
#include "app/device/sendprogram.h"
#include "app/device/switchpage.h"
#include "app/device/updateform.h"
#include "app/device/wifiset.h"
#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/customborder.h"
#include "app/dialogs/openprogress.h"
#include "app/dialogs/smalldialogs.h"
#include "controls/composite/trackbar.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/custombutton.h"
#include "controls/widgets/label.h"
#include "controls/widgets/radiogroup.h"
#include "devicedialogsfixture.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "mainwindowfixture.h"

namespace tavrino::test {
namespace {

using TFields = std::map<QString, QString>;

// ---- fields ----

std::optional<QString> FieldValue(QWidget* W) {
  if (auto* c = qobject_cast<QComboBox*>(W)) return QStringLiteral("%1 %2 (%3 items)").arg(c->currentIndex()).arg(c->currentText()).arg(c->count());
  // What a date or a time box shows: its date, or its time of day.
  if (auto* d = qobject_cast<QDateTimeEdit*>(W)) return d->text();
  if (auto* e = qobject_cast<QLineEdit*>(W)) return e->text();
  if (auto* m = qobject_cast<QPlainTextEdit*>(W)) return m->toPlainText();
  if (auto* b = dynamic_cast<rz::TRzCustomGlyphButton*>(W)) return b->Checked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
  if (auto* t = dynamic_cast<rz::TRzTrackBar*>(W)) return QString::number(t->Position());
  if (auto* g = dynamic_cast<rz::TRzCustomRadioGroup*>(W)) return QString::number(g->ItemIndex());
  if (auto* l = qobject_cast<QListWidget*>(W)) {
    QStringList items;
    for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
    return QStringLiteral("%1 [%2]").arg(l->currentRow()).arg(items.join(u','));
  }
  if (auto* b = dynamic_cast<rz::TRzCustomButton*>(W)) return QStringLiteral("button ") + b->Caption();
  if (auto* t = qobject_cast<QTreeWidget*>(W)) {
    QStringList items;
    for (QTreeWidgetItemIterator i(t); *i; ++i)
      items << (*i)->text(0) + ((*i)->checkState(0) == Qt::Checked ? QStringLiteral(" (ticked)") : QString());
    return items.join(u',');
  }
  if (auto* l = dynamic_cast<rz::TRzLabel*>(W)) return l->Caption();
  if (auto* l = qobject_cast<QLabel*>(W)) return l->text();
  return std::nullopt;
}

QString PathOf(QWidget* W, QWidget* Root) {
  QStringList parts;
  for (QWidget* w = W; w && w != Root; w = w->parentWidget()) {
    QString name = w->objectName();
    if (name.isEmpty()) {
      const QWidget* parent = w->parentWidget();
      name = QStringLiteral("%1#%2").arg(QLatin1String(w->metaObject()->className()))
                 .arg(parent ? parent->children().indexOf(w) : 0);
    }
    parts.prepend(name);
  }
  return Root->objectName() + u'/' + parts.join(u'/');
}

// Every field under Root but those of the named subtrees, with its value, enabled and hidden state.
// A subtree named in Skip, exactly or by a prefix ending in "*".
bool Skipped(const QWidget* W, const QStringList& Skip) {
  const QString name = W->objectName();
  return std::any_of(Skip.begin(), Skip.end(), [&](const QString& s) {
    return s.endsWith(u'*') ? !name.isEmpty() && name.startsWith(s.chopped(1)) : name == s;
  });
}

void CollectFields(QWidget* Root, QWidget* W, const QStringList& Skip, TFields& Fields) {
  if (Skipped(W, Skip)) return;
  if (const std::optional<QString> value = FieldValue(W)) {
    Fields[PathOf(W, Root)] = *value + (W->isEnabled() ? QString() : QStringLiteral(" [disabled]")) +
                              (W->isHidden() ? QStringLiteral(" [hidden]") : QString());
    // A list's or a date edit's own edit is the same field.
    if (qobject_cast<QComboBox*>(W) || qobject_cast<QDateTimeEdit*>(W)) return;
  }
  for (QObject* child : W->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) CollectFields(Root, w, Skip, Fields);
}

// Changes every field a user can change: another item, the box the other way, another time, a number more.
void Scribble(QWidget* W, const QStringList& Skip, QWidget* Window) {
  if (Skipped(W, Skip)) return;
  const bool usable = W->isEnabled() && W->isVisibleTo(Window);
  if (usable) {
    if (auto* c = qobject_cast<QComboBox*>(W)) {
      if (c->count() > 1) c->setCurrentIndex((c->currentIndex() + 1) % c->count());
      return;
    }
    if (auto* d = qobject_cast<QDateTimeEdit*>(W)) {
      d->setDateTime(d->dateTime().addDays(1).addSecs(3600 + 60));
      return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(W); e && !e->isReadOnly()) {
      bool number = false;
      const int n = e->text().toInt(&number);
      e->setText(number ? QString::number(n + 1) : e->text() + QStringLiteral("9"));
    }
    if (auto* m = qobject_cast<QPlainTextEdit*>(W); m && !m->isReadOnly()) m->setPlainText(m->toPlainText() + QStringLiteral("9"));
    if (auto* b = dynamic_cast<rz::TRzCustomCheckBox*>(W)) b->SetChecked(!b->Checked());
    if (auto* r = dynamic_cast<rz::TRzRadioButton*>(W); r && !r->Checked()) r->SetChecked(true);
    if (auto* t = dynamic_cast<rz::TRzTrackBar*>(W)) t->SetPosition(t->Position() + 1);
    if (auto* g = dynamic_cast<rz::TRzCustomRadioGroup*>(W); g && g->Items().size() > 1)
      g->SetItemIndex((g->ItemIndex() + 1) % int(g->Items().size()));
  }
  const QObjectList children = W->children();
  for (QObject* child : children)
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) Scribble(w, Skip, Window);
}

// ---- the screen the pages show ----

// For every area kind two programs, each with one area of the kind: the area of the first is A, that of the
// second B. A's subtitle moves continuously up; B lacks what a page reads only where the area has it.
QString WriteKeptScreen(const QString& Folder) {
  IFreeNode root = CreateDefaultScreen(true);
  TScreenProps props = ReadScreenProps(root);
  props.DeviceName = QStringLiteral("留屏");
  props.DeviceNO = 2;
  props.ScreenWidth = 128;
  props.ScreenHeight = 64;
  props.ScreenColorIndex = 2;
  props.CardLanguage = 1;
  WriteScreenProps(root, props);
  TNewAreaContext context;
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  context.FontName = QStringLiteral("宋体");
  context.ScreenColorIndex = 2;
  context.TextSizeIndex = 1;
  for (int k = 0; k < kAreaKindCount; ++k) {
    for (int p = 0; p < 2; ++p) {
      const auto kind = TAreaKind(k);
      IFreeNode program = AddProgram(root, QStringLiteral("N1%1%2").arg(k, 2, 10, QLatin1Char('0')).arg(p),
                                     QStringLiteral("节目%1").arg(2 * k + p + 1));
      TAreaNode area = NewArea(kind, QStringLiteral("N2%1%2").arg(k, 2, 10, QLatin1Char('0')).arg(p),
                               AreaBaseName(kind) + QString::number(p + 1), context);
      area.Common.Left = p * 32;
      area.Common.Top = p * 16;
      area.Common.Width = 32;
      area.Common.Height = 16;
      if (auto* t = std::get_if<TTextProps>(&area.Props)) t->Text = QStringLiteral("文本"), t->FontSize = 16;
      if (auto* v = std::get_if<TVoiceProps>(&area.Props)) v->Text = QStringLiteral("语音"), v->FontSize = 16, v->FontSizeIndex = 1;
      const IFreeNode element = AddArea(program, area);
      if (kind == TAreaKind::akSubtitle && p == 0) {
        element->SetAttribute(dockey::Continuous, QStringLiteral("True"));
        element->SetAttribute(dockey::AnimateStyle, QStringLiteral("4"));
      }
      if (p == 1) {
        // B as an older file holds it: without what the pages read only where it is.
        for (const QString& name : {dockey::BorderColor, dockey::Vertical, dockey::Angle, dockey::Threshold,
                                    dockey::ThresholdG, dockey::ThresholdB, dockey::DateColor, dockey::TimeColor,
                                    dockey::WeekColor, dockey::MaxSize})
          element->OleNode().remove_attribute(name.toUtf8().constData());
        if (kind == TAreaKind::akSubtitle) element->OleNode().remove_attribute(dockey::SingleLine.toUtf8().constData());
        if (const IFreeNode background = element->SelectSingleNode(dockey::Background)) element->DeleteNode(background);
      }
    }
  }
  const QString file = Folder + QStringLiteral("/kept.led");
  QFile::remove(file);
  root->SaveToFile(file);
  return file;
}

enum TObject { oA, oB, oNew };
const char* const kObjectNames[] = {"A", "B", "new"};

class KeptWindows;

struct TKeptRow {
  const char* Name;
  // Shows the window for the object; Use runs while it is shown, with the pages compared.
  std::function<void(KeptWindows&, TObject, const std::function<void(const std::vector<QWidget*>&)>& Use)> Show;
  bool HasNew = true;
  // Subtrees not compared, each with why: kept on purpose, or no field of the object.
  QStringList Skip = {};
  // Not compared for the new object: what it takes from the clock as it is made.
  QStringList NewFromClock = {};
  // What the window stores or sends for the object shown, after the row's own action; empty for none.
  std::function<QString(KeptWindows&, TObject)> Stores = {};
};

class KeptWindows : public DeviceDialogsFixture, public ::testing::WithParamInterface<TKeptRow> {
 protected:
  void SetUp() override {
    DeviceDialogsFixture::SetUp();
    // The device id is shown where the setting asks for it: the card read fills it.
    Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("SetDeciceId"), true);
    Folder = TempRoot() + QStringLiteral("/kept") + QString::fromLatin1(GetParam().Name);
    QDir().mkpath(Folder);
  }

 public:
  using DeviceWindowFixture::window;
  using DeviceDialogsFixture::sim;
  using DeviceWindowFixture::SearchOnLoopback;

  // A main window as the program starts it, with the screen of the pages open.
  void Start() {
    if (window) {
      window.reset();
      QCoreApplication::processEvents();
    }
    Ini().EraseSection(QStringLiteral("UnCloseFile"));
    QDir(AppFolders::DataPath(QStringLiteral("Devices"))).removeRecursively();
    window = std::make_unique<TfmMain>();
    window->resize(1200, 760);
    window->show();
    window->LoadStartupScreens();
    NextFiles() = {WriteKeptScreen(Folder)};
    window->O2->trigger();
    ASSERT_EQ(window->TreeView1->topLevelItemCount(), 2);
    screen = window->TreeView1->NodeOf(window->TreeView1->topLevelItem(1));
    ASSERT_EQ(screen->Count(), 2 * kAreaKindCount);
    Messages().clear();
    window->ShowDialog = [](QDialog* Dialog) { return Dialog->exec(); };
  }

  rz::TTreeNode* ProgramNode(TObject Object, TAreaKind Kind = TAreaKind::akSubtitle) {
    return screen->Item(2 * int(Kind) + (Object == oA ? 0 : 1));
  }
  rz::TTreeNode* AreaNode(TObject Object, TAreaKind Kind) { return ProgramNode(Object, Kind)->Item(0); }
  void Select(rz::TTreeNode* Node) {
    window->TreeView1->SetSelected(Node);
    window->TreeView1Change(Node);
  }
  // Program A or B selected, or a new program added to the screen.
  void ShowProgram(TObject Object) {
    if (Object == oNew) {
      Select(screen);
      window->rztbProgramClick();
    } else {
      Select(ProgramNode(Object));
    }
  }
  // The screen node of an object: A the screen of the first start, B the screen of the pages, new one made
  // through "新建显示屏" with the dialog's values.
  rz::TTreeNode* ScreenNode(TObject Object) {
    rz::TRzCustomTreeView& tree = *window->TreeView1;
    if (Object == oA) return tree.NodeOf(tree.topLevelItem(0));
    if (Object == oB) return screen;
    if (tree.topLevelItemCount() < 3) {
      const auto show = window->ShowDialog;
      window->ShowDialog = [](QDialog* shown) {
        auto* d = qobject_cast<TfmNewScreen*>(shown);
        if (!d) return int(QDialog::Rejected);
        d->setResult(0);
        d->RzButton1Click();
        return d->result();
      };
      window->N1->trigger();
      window->ShowDialog = show;
    }
    return tree.NodeOf(tree.topLevelItem(2));
  }
  // A dialog the main window shows through its dialog call: Use runs in it, then it is cancelled. A password
  // prompt before it is answered with Password.
  template <class T>
  void Through(const std::function<void(T&)>& Use, const QString& Password = {}) {
    window->ShowDialog = [Use, Password](QDialog* shown) {
      auto* pass = qobject_cast<TfmCheckPass*>(shown);
      if (pass && !Password.isEmpty()) {
        pass->edtPassWord->setText(Password);
        pass->RzButton1Click();
        return pass->result();
      }
      T* mine = dynamic_cast<T*>(shown);
      if (!mine) return int(QDialog::Rejected);
      shown->show();
      Activate(*shown);
      Use(*mine);
      shown->hide();
      return int(QDialog::Rejected);
    };
  }
  // A dialog it runs modally itself.
  template <class T>
  static void Modal(const std::function<void(T&)>& Use) {
    WhenModal([Use](QDialog& d) {
      T* mine = dynamic_cast<T*>(&d);
      EXPECT_TRUE(mine) << d.metaObject()->className();
      if (mine) Use(*mine);
      d.reject();
    });
  }
  QString LastFrame() const { return sim.Received().isEmpty() ? QString() : ToHex(sim.Received().back().Frame.mid(14)); }

  QString Folder;
  rz::TTreeNode* screen = nullptr;
};

TFields Snapshot(const std::vector<QWidget*>& Roots, const QStringList& Skip) {
  TFields fields;
  for (QWidget* root : Roots) CollectFields(root, root, Skip, fields);
  return fields;
}

QStringList Differences(const TFields& Fresh, const TFields& Kept) {
  QStringList lines;
  for (const auto& [path, value] : Fresh) {
    const auto kept = Kept.find(path);
    if (kept == Kept.end())
      lines << path + QStringLiteral(": missing");
    else if (kept->second != value)
      lines << path + QStringLiteral(": fresh \"") + value + QStringLiteral("\", kept \"") + kept->second + u'"';
  }
  for (const auto& [path, value] : Kept)
    if (!Fresh.count(path)) lines << path + QStringLiteral(": only kept");
  return lines;
}

TEST_P(KeptWindows, ShowsAndStoresForEachObjectWhatAFreshWindowDoes) {
  const TKeptRow& row = GetParam();
  std::vector<TObject> objects{oB};
  if (row.HasNew) objects.push_back(oNew);
  // The kept window: used for A, then shown for B and for a new one.
  std::map<TObject, TFields> kept;
  std::map<TObject, QString> keptStores;
  Start();
  row.Show(*this, oA, [&](const std::vector<QWidget*>& Roots) {
    for (QWidget* root : Roots) Scribble(root, row.Skip, root->window());
  });
  for (TObject object : objects) {
    row.Show(*this, object, [&](const std::vector<QWidget*>& Roots) {
      kept[object] = Snapshot(Roots, object == oNew ? row.Skip + row.NewFromClock : row.Skip);
    });
    if (row.Stores) keptStores[object] = row.Stores(*this, object);
  }
  // A window made afresh for each, afterwards: what the program remembers on purpose (its settings) it
  // shows as well.
  size_t compared = 0;
  for (TObject object : objects) {
    Start();
    TFields fresh;
    row.Show(*this, object, [&](const std::vector<QWidget*>& Roots) {
      fresh = Snapshot(Roots, object == oNew ? row.Skip + row.NewFromClock : row.Skip);
    });
    ASSERT_FALSE(fresh.empty()) << kObjectNames[object];
    EXPECT_EQ(Differences(fresh, kept[object]).join(u'\n'), QString()) << "object " << kObjectNames[object];
    if (row.Stores) {
      EXPECT_EQ(keptStores[object], row.Stores(*this, object)) << "stored for " << kObjectNames[object];
    }
    compared += fresh.size();
  }
  RecordProperty("fields", int(compared));
}

// ---- rows ----

// An area kind's pages: the effect page, the background page and the kind's own page.
TKeptRow AreaRow(const char* Name, TAreaKind Kind, rz::TRzTabSheet* TfmMain::*Page, QStringList Skip = {},
                 std::function<QString(KeptWindows&, TObject)> Stores = {}) {
  TKeptRow row{Name, [Kind, Page](KeptWindows& f, TObject object, const auto& Use) {
                 if (object == oNew) {
                   f.Select(f.ProgramNode(oB, Kind));
                   f.window->AddArea(Kind);
                 } else {
                   f.Select(f.AreaNode(object, Kind));
                 }
                 TfmMain& w = *f.window;
                 Use({w.TabSheet1, w.TabSheet2, w.*Page});
               }};
  row.Skip = std::move(Skip);
  row.Stores = std::move(Stores);
  return row;
}

// The rich-text panel's text and its format boxes and buttons follow the caret, not the area; its rotation,
// direction and vertical boxes are the area's.
const QStringList kRichPanel = {QStringLiteral("rve"), QStringLiteral("cbo*"), QStringLiteral("btn*"),
                                QStringLiteral("RightMenu")};

const TKeptRow kRows[] = {
    AreaRow("Subtitle", TAreaKind::akSubtitle, &TfmMain::tbWordShowEdit, kRichPanel,
            [](KeptWindows& f, TObject) {
              // Continuous movement ticked: the direction it stores.
              f.window->rzcbContinue->SetChecked(true);
              return f.window->GetElementXML(f.window->TreeView1->Selected())->GetAttribute(dockey::AnimateStyle);
            }),
    AreaRow("Text", TAreaKind::akText, &TfmMain::tbTextEdit),
    AreaRow("Voice", TAreaKind::akVoice, &TfmMain::tbTextEdit),
    AreaRow("Clock", TAreaKind::akClock, &TfmMain::tbClockEdit),
    AreaRow("AnalogClock", TAreaKind::akVirtualClock, &TfmMain::tbVirutClock),
    AreaRow("Countdown", TAreaKind::akBackClock, &TfmMain::tbCOMEdit),
    AreaRow("Temperature", TAreaKind::akWeather, &TfmMain::tbCOMEdit),
    [] {
      TKeptRow row = AreaRow("CountText", TAreaKind::akCount, &TfmMain::tbCount);
      // A new count text counts from the moment it is made.
      row.NewFromClock = {QStringLiteral("rzdtCount_target_date"), QStringLiteral("rzdtCount_target_time")};
      return row;
    }(),
    AreaRow("Picture", TAreaKind::akPicture, &TfmMain::tbPictureEdit),
    AreaRow("Gif", TAreaKind::akGif, &TfmMain::tbGifEdit),
    AreaRow("CoolWords", TAreaKind::akAnimateWord, &TfmMain::tbAnimateWord),
    {"Program",
     [](KeptWindows& f, TObject object, const auto& Use) {
       f.ShowProgram(object);
       Use({f.window->tbProgram});
     }},
    {"Screen",
     [](KeptWindows& f, TObject object, const auto& Use) {
       if (object == oNew) {
         f.window->ShowDialog = [](QDialog* shown) {
           auto* d = qobject_cast<TfmNewScreen*>(shown);
           if (!d) return int(QDialog::Rejected);
           d->setResult(0);
           d->RzButton1Click();
           return d->result();
         };
         f.window->N1->trigger();
       } else {
         f.Select(f.ScreenNode(object));
       }
       // A's brightness read from the card first.
       if (object == oA) f.window->RzButton4Click();
       Use({f.window->tbScreen});
     }},
};

INSTANTIATE_TEST_SUITE_P(Pages, KeptWindows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TKeptRow>& info) { return std::string(info.param.Name); });

// A dialog of the main window for the object's screen (selected first), opened by Open.
// UseA runs first for A: the card read where the window has one.
template <class T>
TKeptRow ScreenDialogRow(const char* Name, bool Modal, std::function<void(KeptWindows&)> Open,
                         std::function<void(T&)> UseA = {}) {
  TKeptRow row{Name, [Modal, Open, UseA](KeptWindows& f, TObject object, const auto& Use) {
                 f.Select(f.ScreenNode(object));
                 const std::function<void(T&)> use = [Use, UseA, object](T& d) {
                   if (object == oA && UseA) UseA(d);
                   Use({&d});
                 };
                 if (Modal)
                   KeptWindows::Modal<T>(use);
                 else
                   f.Through<T>(use);
                 Open(f);
               }};
  return row;
}

// A dialog of the main window that shows no object of its own: shown twice.
template <class T>
TKeptRow AgainRow(const char* Name, bool Modal, std::function<void(KeptWindows&)> Open, QString Password = {},
                  std::function<void(T&)> UseA = {}, QStringList Skip = {}) {
  TKeptRow row{Name, [Modal, Open, Password, UseA](KeptWindows& f, TObject object, const auto& Use) {
                 const std::function<void(T&)> use = [Use, UseA, object](T& d) {
                   if (object == oA && UseA) UseA(d);
                   Use({&d});
                 };
                 if (Modal)
                   KeptWindows::Modal<T>(use);
                 else
                   f.Through<T>(use, Password);
                 Open(f);
               }};
  row.HasNew = false;
  row.Skip = std::move(Skip);
  return row;
}

const TKeptRow kDialogRows[] = {
    // 屏参设置 for A (after a card write and read of other values), for B, and 新建显示屏: what each shows,
    // what 设置屏参 sends for B and the card language a new screen stores.
    {"ScreenParameters",
     [](KeptWindows& f, TObject object, const auto& Use) {
       f.Through<TfmNewScreen>(
           [object, Use](TfmNewScreen& d) {
             Use({&d});
             if (object != oA) return;
             // Then the card's values read: another language and device id, written there first.
             d.RzCbLanguage->SetItemIndex(1);
             d.RzSpinDeviceId->SetText(QStringLiteral("5"));
             d.SpeedButtonWriteScreenParam1Click(d.btnWriteScreenParam);
             d.RzCbLanguage->SetItemIndex(0);
             d.RzSpinDeviceId->SetText(QStringLiteral("0"));
             d.SpeedButtonReadScreenParam1Click(d.btnReadScreenParam);
             EXPECT_EQ(d.RzCbLanguage->ItemIndex(), 1);
             EXPECT_EQ(d.RzSpinDeviceId->Text(), QStringLiteral("5"));
           },
           QStringLiteral("594"));
       if (object == oNew) {
         f.window->N1->trigger();
       } else {
         f.Select(f.ScreenNode(object));
         f.window->N3->trigger();
       }
     },
     true, {}, {},
     [](KeptWindows& f, TObject object) {
       if (object == oNew) {
         const int screens = f.window->TreeView1->topLevelItemCount();
         f.ScreenNode(oNew);
         EXPECT_EQ(f.window->TreeView1->topLevelItemCount(), screens + 1);
         return QStringLiteral("语言 ") + f.window->ScreenDataOf(f.window->TreeView1->Selected())->XML()->GetAttribute(dockey::CardLanguage);
       }
       f.Through<TfmNewScreen>([](TfmNewScreen& d) { d.SpeedButtonWriteScreenParam1Click(d.btnWriteScreenParam); }, QStringLiteral("594"));
       f.Select(f.ScreenNode(object));
       f.window->N3->trigger();
       return f.LastFrame();
     }},
    // The prompt before 屏参设置, after a wrong password; the right one is asked once per run on purpose.
    AgainRow<TfmCheckPass>("ScreenParameterPassword", false, [](KeptWindows& f) { f.window->N3->trigger(); }, {},
                           [](TfmCheckPass& d) {
                             d.edtPassWord->setText(QStringLiteral("1"));
                             d.RzButton1Click();
                           }),
    AgainRow<TfmCheckPass>("UpgradePassword", false, [](KeptWindows& f) { f.window->N5->trigger(); }, {},
                           [](TfmCheckPass& d) {
                             d.edtPassWord->setText(QStringLiteral("1"));
                             d.RzButton1Click();
                           }),
    AgainRow<TfmUpdateForm>("Upgrade", false, [](KeptWindows& f) { f.window->N5->trigger(); }, QStringLiteral("wq4715")),
    ScreenDialogRow<TfmLightSet>("Brightness", true, [](KeptWindows& f) { f.window->N28->trigger(); },
                                 [](TfmLightSet& d) { d.RzButton4Click(); }),
    ScreenDialogRow<TfmAutoPowerOff>("TimedPower", true, [](KeptWindows& f) { f.window->N29->trigger(); }),
    ScreenDialogRow<TfmSendProgram>("SendPrograms", true, [](KeptWindows& f) { f.window->N6->trigger(); }),
    ScreenDialogRow<TfmSendCommand>("GroupCommands", true, [](KeptWindows& f) { f.window->miSendAllCommandClick(); }),
    ScreenDialogRow<TfmSaveToUDisk>("UDiskExport", true, [](KeptWindows& f) { f.window->rztbUSBClick(); }),
    // "查找屏": a search that finds no card, shown again.
    {"DeviceSearch",
     [](KeptWindows& f, TObject, const auto& Use) {
       f.SearchOnLoopback(47391, {});
       KeptWindows::Modal<TfmDevice>([Use](TfmDevice& d) {
         TTimer::Advance(1000);  // the first tick on screen runs the search
         Use({&d});
       });
       f.window->btnFindCardClick();
     },
     false},
    AgainRow<TfmSetWifi>("CommunicationSettings", true, [](KeptWindows& f) { f.window->mniWifi->trigger(); }),
    AgainRow<TfrmEditDevice>("DeviceRemarks", false, [](KeptWindows& f) { f.window->miEditDevice->trigger(); }),
    AgainRow<TfrmSwitchPage>("SwitchPage", false, [](KeptWindows& f) { f.window->miN32Click(); }),
    AgainRow<TfrmUpdateContent>("ReleaseNotes", false, [](KeptWindows& f) { f.window->miN31Click(); }),
    AgainRow<TFrmCheckSP>("ParameterMismatch", false, [](KeptWindows& f) { f.window->AskScreenParamMismatch(); }),
    AgainRow<TAboutBox>("About", false, [](KeptWindows& f) { f.window->N4Click(); }),
    // The play-period picker of the program page, for a period of A, of B and of a new program.
    {"PlayPeriod",
     [](KeptWindows& f, TObject object, const auto& Use) {
       f.ShowProgram(object);
       f.Through<TfmSelectTime>([Use](TfmSelectTime& d) { Use({&d}); });
       f.window->rzbtAddPeriodClick();
     }},
    // The custom border editor, from the border list of area A, B and a new area.
    {"CustomBorder",
     [](KeptWindows& f, TObject object, const auto& Use) {
       if (object == oNew) {
         f.Select(f.ProgramNode(oB, TAreaKind::akText));
         f.window->AddArea(TAreaKind::akText);
       } else {
         f.Select(f.AreaNode(object, TAreaKind::akText));
       }
       f.Through<TfmCustomBorderForm>([Use](TfmCustomBorderForm& d) { Use({&d}); });
       f.window->EditCustomBorder(f.window->lstCustomBorder1);
     }},
    // The opening progress of a large file, for one file and then another.
    {"OpenProgress",
     [](KeptWindows& f, TObject object, const auto& Use) {
       TfmOpenProgress& progress = f.window->OpenProgress();
       progress.Begin(f.Folder + QStringLiteral("/%1.led").arg(QLatin1String(kObjectNames[object])));
       if (object == oA) {
         progress.SetPosition(60);
         progress.SetCancelable(false);
       }
       Use({&progress});
       progress.hide();
     },
     false},
    {"SendBusy",
     [](KeptWindows& f, TObject, const auto& Use) {
       TfmProgressShow& progress = f.window->ProgressShow();
       progress.ShowOver(f.window.get());
       Use({&progress});
       progress.hide();
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, KeptWindows, ::testing::ValuesIn(kDialogRows),
                         [](const ::testing::TestParamInfo<TKeptRow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tavrino::test
