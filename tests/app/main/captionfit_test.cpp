// Every caption of every form fits its control in both languages: the main window with each of its pages,
// the design window, every dialog the window opens and the message boxes. Each form opens once per
// language; the walk lists every cut caption with the width it needs and the width it has.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/base/filedialogs.h"
#include "app/base/messageboxes.h"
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
#include "ledscreen/document/screendoc.h"
#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/customborder.h"
#include "app/dialogs/myrichedit.h"
#include "app/dialogs/newscreen.h"
#include "app/dialogs/openprogress.h"
#include "app/dialogs/smalldialogs.h"
#include "app/dialogs/tabledialogs.h"
#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/shell/selectfolderform.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/label.h"
#include "areapagesfixture.h"
#include "devicewindowfixture.h"
#include "mainwindowfixture.h"
#include "platform/graphics/canvas.h"
#include "protocol/connection/serialmon.h"
#include "skin/controls/skinspeedbutton.h"

namespace tavrino::test {
namespace {

struct CutCaption {
  QString Form, Control, Caption;
  int Needed, Available;
  QString Overlaps;  // the neighbour the caption runs into, if that is the fault
  QString Fault = {};  // what else is wrong, when the width is not the fault
};

// A caption as the library's controls measure it.
int LibraryTextWidth(const QWidget* w, const QString& text) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = rz::ControlCanvasFont(w);
  return canvas->TextWidth(rz::RemoveAccelerators(text));
}

QString WidgetName(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool ShowsNothing(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().isEmpty() && l->pixmap().isNull();
  if (auto* l = qobject_cast<const rz::TRzLabel*>(w)) return l->Caption().isEmpty();
  return false;
}

class CaptionWalk {
 public:
  // Checks Form as it shows now; Name tells the form (and page) in the report.
  void Walk(QWidget* form, const QString& name) {
    QCoreApplication::processEvents();
    if (form->isWindow() || qobject_cast<QMdiSubWindow*>(form)) Title(form, name);
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(form) || w->isWindow() || w->window() != form->window()) continue;
      Control(w, name);
    }
  }

  std::vector<CutCaption> Cuts;
  // Set while the walk is in English: a title in Chinese is one the switch left behind. What the user
  // typed (screen names) is Chinese in any language.
  bool English = false;
  QStringList UserTexts;
  // Set where every item of a list may show in its box, not just the chosen one.
  bool EveryItem = false;
  // Set where the lists show what the selected area holds: a list with items that shows none lost it.
  bool ListsShowTheArea = false;
  // Set for the forms whose every text must be in the walk's language ("中文" or "English"): Qt's own
  // dialogs and message boxes, whose texts come from Qt's translations.
  QString SpeaksOnly;

 private:
  void Title(QWidget* form, const QString& name) {
    const QString title = form->windowTitle();
    if (title.isEmpty()) return;
    Speaks(form, name, title);
    // The card's command page and the serial monitor are tools of the maker: their texts stay Chinese,
    // and the monitor is found again by its title.
    const bool makersTool = name.startsWith(QLatin1String("frmSwitchPage")) || name.startsWith(QLatin1String("serial monitor"));
    if (English && !makersTool) {
      QString own = title;
      for (const QString& t : UserTexts) own.remove(t);
      if (std::any_of(own.begin(), own.end(), [](QChar c) { return c.unicode() >= 0x2E80; }))
        Add({name, QStringLiteral("(title)"), title, 0, 0, {}, QStringLiteral("still in Chinese")});
    }
    const int needed = TitleBarWidth(title);
    if (needed > form->width()) Add({name, QStringLiteral("(title)"), title, needed, form->width(), {}});
  }

  void Add(const CutCaption& cut) {
    // A control shows on several pages of its form: once is enough.
    const QString language = cut.Form.section(u'[', -1);
    for (const CutCaption& c : Cuts)
      if (c.Control == cut.Control && c.Caption == cut.Caption && c.Form.section(u'[', -1) == language) return;
    Cuts.push_back(cut);
  }

  void Report(QWidget* w, const QString& form, const QString& caption, int needed, int available, QRect drawn) {
    if (needed > available) {
      Add({form, WidgetName(w), caption, needed, available, {}});
      return;
    }
    if (!w->parentWidget()) return;
    // What the parent does not show is cut as well.
    const QRect shown = drawn.isEmpty() ? w->geometry() : drawn;
    if (shown.right() >= w->parentWidget()->width()) {
      Add({form, WidgetName(w), caption, shown.width(), w->parentWidget()->width() - shown.x(),
           QStringLiteral("the edge of ") + WidgetName(w->parentWidget())});
      return;
    }
    if (drawn.isEmpty()) return;
    for (QWidget* s : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (s == w || !s->isVisible() || s->isWindow() || ShowsNothing(s)) continue;
      if (drawn.intersects(s->geometry())) {
        Add({form, WidgetName(w), caption, needed, available, WidgetName(s)});
        return;
      }
    }
  }

  // A text of a form that must speak the walk's language: Latin words without a Chinese letter in the
  // Chinese walk, any Chinese letter in the English one.
  void Speaks(QWidget* w, const QString& form, const QString& text) {
    if (SpeaksOnly.isEmpty() || text.isEmpty()) return;
    const bool han = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
    const bool latin = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
    if (SpeaksOnly == QLatin1String("English") ? han : latin && !han)
      Add({form, WidgetName(w), text, 0, 0, {}, QStringLiteral("not in ") + SpeaksOnly});
  }

  void Control(QWidget* w, const QString& form) {
    const QRect g = w->geometry();
    // What the user or the program wrote in a message box is no caption.
    if (w->objectName() != QLatin1String("qt_msgbox_label")) {
      if (auto* b = qobject_cast<rz::TRzCustomGlyphButton*>(w)) Speaks(w, form, b->Caption());
      else if (auto* b = qobject_cast<rz::TRzButton*>(w)) Speaks(w, form, b->Caption());
      else if (auto* b = qobject_cast<rz::TRzToolButton*>(w)) Speaks(w, form, b->Caption());
      else if (auto* l = qobject_cast<QLabel*>(w)) Speaks(w, form, l->text());
      else if (auto* b = qobject_cast<QAbstractButton*>(w)) Speaks(w, form, b->text());
    }
    if (auto* b = qobject_cast<rz::TRzCustomGlyphButton*>(w)) {
      if (b->Caption().isEmpty()) return;
      const int needed = LibraryTextWidth(w, b->Caption()) + b->GlyphWidth() + 6;
      Report(w, form, b->Caption(), needed, w->width(), QRect(g.x(), g.y(), needed, g.height()));
    } else if (auto* b = qobject_cast<rz::TRzButton*>(w)) {
      if (b->Caption().isEmpty()) return;
      int needed = LibraryTextWidth(w, b->Caption()) + 8;
      if (auto* bit = qobject_cast<rz::TRzBitBtn*>(w); bit && !bit->Glyph().isNull())
        needed += bit->Glyph().width() / std::max(1, bit->NumGlyphs()) + bit->Spacing() + bit->Margin();
      Report(w, form, b->Caption(), needed, w->width(), g);
    } else if (auto* b = qobject_cast<rz::TRzToolButton*>(w)) {
      if (!b->ShowCaption() || b->Caption().isEmpty()) return;
      // The tip holds the whole caption.
      if (!b->toolTip().isEmpty() && b->toolTip() != b->Caption()) {
        Add({form, WidgetName(w), b->Caption() + QStringLiteral(" (of \"") + b->toolTip() + QStringLiteral("\")"),
             LibraryTextWidth(w, b->toolTip()), LibraryTextWidth(w, b->Caption()), {}});
        return;
      }
      const int image = b->ImageList() ? b->ImageList()->Width() : 0;
      const bool beside = b->Layout() == rz::blGlyphLeft || b->Layout() == rz::blGlyphRight;
      const int needed = LibraryTextWidth(w, b->Caption()) + (beside ? image + 12 : 8);
      Report(w, form, b->Caption(), needed, w->width(), g);
    } else if (auto* b = qobject_cast<skin::TbsSkinSpeedButton*>(w)) {
      if (b->Caption().isEmpty()) return;
      Report(w, form, b->Caption(), LibraryTextWidth(w, b->Caption()) + 4, w->width(), g);
    } else if (auto* l = qobject_cast<rz::TRzLabel*>(w)) {
      if (l->Caption().isEmpty()) return;
      if (l->WordWrap()) {
        // Wrapped lines must all show.
        auto canvas = TCanvas::CreateMeasuringCanvas();
        canvas->Font = rz::ControlCanvasFont(w);
        QRect r(0, 0, w->width(), 10000);
        canvas->DrawText(l->Caption(), r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        if (r.height() > w->height() || r.width() > w->width())
          Add({form, WidgetName(w), l->Caption() + QStringLiteral(" (height)"), r.height(), w->height(), {}});
        return;
      }
      const int needed = LibraryTextWidth(w, l->Caption());
      Report(w, form, l->Caption(), needed, w->width(), Drawn(g, needed, l->Alignment()));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || Qt::mightBeRichText(l->text())) return;
      if (l->wordWrap()) {
        const int needed = l->heightForWidth(l->width());
        if (needed > l->height())
          Add({form, WidgetName(w), l->text() + QStringLiteral(" (height)"), needed, l->height(), {}});
        return;
      }
      const QMargins m = l->contentsMargins();
      // A label with a buddy shows its mnemonic underlined, without the "&".
      const QString shown = l->buddy() ? rz::RemoveAccelerators(l->text()) : l->text();
      const int needed = QFontMetrics(l->font()).horizontalAdvance(shown) + m.left() + m.right() + 2 * l->margin();
      const Qt::Alignment a = l->alignment();
      const rz::TAlignment side =
          a & Qt::AlignHCenter ? rz::taCenter : (a & Qt::AlignRight ? rz::taRightJustify : rz::taLeftJustify);
      Report(w, form, l->text(), needed, w->width(), Drawn(g, needed, side));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) return;
      Report(w, form, b->text(), b->sizeHint().width(), w->width(), g);
    } else if (auto* box = qobject_cast<rz::TRzCustomGroupBox*>(w)) {
      if (box->Caption().isEmpty()) return;
      auto canvas = TCanvas::CreateMeasuringCanvas();
      canvas->Font = box->CaptionFont();
      Report(w, form, box->Caption(), canvas->TextWidth(rz::RemoveAccelerators(box->Caption())) + 16, w->width(), {});
    } else if (auto* colors = qobject_cast<rz::TColorBox*>(w)) {
      // The swatch, the name and the drop button.
      const int edge = 2, field = w->width() - ScrollBarWidth - 2 * edge - 2;
      const int h = w->height() - 2 * edge - 2;
      for (int i = 0; i < colors->count(); ++i) {
        const int needed = 2 + (h - 4) * 3 / 2 + 4 + LibraryTextWidth(w, colors->itemText(i)) + (w->width() - field);
        if (needed > w->width()) {
          Report(w, form, colors->itemText(i), needed, w->width(), {});
          return;
        }
      }
    } else if (auto* list = qobject_cast<rz::TRzCustomComboBox*>(w)) {
      if (ListsShowTheArea && list->currentText().isEmpty() && list->count() > 0)
        Add({form, WidgetName(w), QString(), 0, 0, {}, QStringLiteral("shows nothing of the area")});
      // The chosen item of a list (a board, a speaker) stands whole beside the button; where any item
      // may be chosen, every one.
      QStringList shown{list->currentText()};
      if (EveryItem)
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
      const int edge = 2, field = w->width() - ScrollBarWidth - 2 * edge - 2;
      for (const QString& text : shown) {
        if (text.isEmpty()) continue;
        const int needed = LibraryTextWidth(w, text) + 2 + (w->width() - field);
        if (needed > w->width()) return Report(w, form, text, needed, w->width(), {});
      }
    } else if (auto* pages = qobject_cast<rz::TRzCustomTabControl*>(w)) {
      Tabs(pages, form);
    }
  }

  static QRect Drawn(QRect g, int needed, rz::TAlignment side) {
    const int w = std::min(needed, g.width());
    switch (side) {
      case rz::taRightJustify: return QRect(g.right() + 1 - w, g.y(), w, g.height());
      case rz::taCenter: return QRect(g.x() + (g.width() - w) / 2, g.y(), w, g.height());
      default: return QRect(g.x(), g.y(), w, g.height());
    }
  }

  void Tabs(rz::TRzCustomTabControl* pages, const QString& form) {
    auto canvas = TCanvas::CreateMeasuringCanvas();
    canvas->Font = rz::ControlCanvasFont(pages);
    const auto& tabs = pages->Tabs();
    for (int i = 0; i < tabs.Count(); ++i) {
      if (!tabs[i]->Visible || tabs[i]->Caption.isEmpty()) continue;
      const QString caption = tabs[i]->Caption;
      const int needed = pages->AddTabDecoration(canvas->TextExtent(rz::RemoveAccelerators(caption))).width();
      const int available = pages->TabLayoutRect(i).Width();
      if (needed > available) Add({form, WidgetName(pages), caption, needed, available, {}});
    }
  }
};

std::string Listed(const std::vector<CutCaption>& cuts) {
  QString out;
  for (const CutCaption& c : cuts) {
    if (!c.Fault.isEmpty()) {
      out += QStringLiteral("%1 %2 \"%3\": %4\n").arg(c.Form, c.Control, c.Caption, c.Fault);
      continue;
    }
    out += QStringLiteral("%1 %2 \"%3\": needs %4, has %5%6\n")
               .arg(c.Form, c.Control, c.Caption)
               .arg(c.Needed)
               .arg(c.Available)
               .arg(c.Overlaps.isEmpty() ? QString() : QStringLiteral(", runs into ") + c.Overlaps);
  }
  return out.toStdString();
}

class CaptionFit : public DeviceWindowFixture {
 protected:
  void SaveWindow(const QString& name) {
    QCoreApplication::processEvents();
    window->grab().save(OutputPath(name));
  }
  void SwitchTo(const QString& language) {
    for (TLanguageMenuItem* item : window->LanguageMenuItems())
      if (item->text() == language) {
        item->trigger();
        QCoreApplication::processEvents();
        return;
      }
    FAIL() << "no language " << language.toStdString();
  }

  // The window with each of its property pages in front, its design window and its toolbar in preview.
  void WalkMainWindow(const QString& language) {
    const QString at = QStringLiteral(" [%1]").arg(language);
    // Each page in front, with the pages that hold it; pages that hold others are walked through them.
    for (rz::TRzTabSheet* page : window->findChildren<rz::TRzTabSheet*>()) {
      if (page->window() != window.get() || !page->findChildren<rz::TRzTabSheet*>().isEmpty()) continue;
      Bring(page);
      Walk.Walk(window.get(), QStringLiteral("main/") + WidgetName(page) + at);
    }
    // Each area kind as its selection shows it: its page, its voice group, and each page of the element
    // pages its tabs offer (effects, background).
    Walk.ListsShowTheArea = true;
    for (int i = 0; i < program->Count(); ++i) {
      Click(program->Item(i));
      const QString kind = QStringLiteral("main/area ") + program->Item(i)->Text();
      Walk.Walk(window.get(), kind + at);
      for (int p = 0; p < window->PageControl4->PageCount(); ++p)
        if (rz::TRzTabSheet* page = window->PageControl4->PageAt(p); page->TabVisible()) {
          window->PageControl4->SetActivePage(page);
          Walk.Walk(window.get(), kind + u'/' + WidgetName(page) + at);
        }
      // The design window's title with the area's place.
      if (QMdiSubWindow* design = window->DesignOf(program))
        Walk.Walk(design, QStringLiteral("design window, ") + kind + at);
    }
    Walk.ListsShowTheArea = false;
    // The design window as the screen node and the program show it.
    for (rz::TTreeNode* node : {program->Parent(), program}) {
      Click(node);
      if (QMdiSubWindow* design = window->DesignOf(node))
        Walk.Walk(design, QStringLiteral("design window, ") + node->Text() + at);
    }
    // The toolbar in preview, where "Stop preview" stands.
    window->rztbPreviewClick();
    Walk.Walk(window->RzToolbar1, QStringLiteral("main/preview") + at);
    window->rztbPreviewClick();
  }

  // The main window, then every form it opens.
  void WalkEverything(const QString& language) {
    WalkMainWindow(language);
    const QString at = QStringLiteral(" [%1]").arg(language);
    const auto dialog = [&](QWidget* form) {
      form->show();
      Walk.Walk(form, WidgetName(form) + at);
      form->hide();
    };
    // The new-screen dialog as the menu opens it: each colour offers its own boards, and any of them may
    // be chosen.
    const auto newScreen = [&](TfmNewScreen& d) {
      d.show();
      Walk.EveryItem = true;
      for (rz::TRzRadioButton* colour : {d.RadioButton1, d.RadioButton2, d.RadioButton3}) {
        QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(8, colour->height() / 2));
        Walk.Walk(&d, WidgetName(&d) + u' ' + colour->Caption() + at);
      }
      Walk.EveryItem = false;
      if (language == QLatin1String("English")) d.grab().save(OutputPath(QStringLiteral("caption_newscreen_english.png")));
      d.hide();
    };
    window->ShowDialog = [&](QDialog* d) {
      if (auto* screen = qobject_cast<TfmNewScreen*>(d))
        newScreen(*screen);
      else
        dialog(d);
      return int(QDialog::Rejected);
    };
    window->N4->trigger();
    window->FSetPass = false;
    window->CheckScreenParamPass();
    window->N1->trigger();
    dialog(&window->DeviceDialog());
    dialog(&window->SetWifiDialog());
    dialog(&window->LightSetDialog());
    dialog(&window->AutoPowerOffDialog());
    dialog(&window->UpdateFormDialog());
    dialog(&window->SaveToUDiskDialog());
    dialog(&window->SendCommandDialog());
    dialog(&window->SendProgramDialog());
    dialog(&window->ProgressShow());
    dialog(&window->OpenProgress());
    dialog(&window->EditDeviceDialog());
    dialog(&window->SwitchPageDialog());
    dialog(&window->UpdateContentDialog());
    dialog(&window->CoolWordEditor());
    TFrmCheckSP mismatch(window.get());
    dialog(&mismatch);
    if (language == QLatin1String("English")) {
      mismatch.show();
      mismatch.grab().save(OutputPath(QStringLiteral("caption_mismatch_english.png")));
      mismatch.hide();
    }
    TfmSelectTime selectTime(window.get());
    dialog(&selectTime);
    TfmCustomBorderForm border(window.get());
    dialog(&border);
    // The subtitle panel's own dialogs, in its language.
    window->MyRichEdit1->DialogRunner = [&](QDialog& d) {
      dialog(&d);
      return int(QDialog::Rejected);
    };
    window->MyRichEdit1->btnTableClick();
    window->MyRichEdit1->btnLinkClick();
    TfrmSetTable importTable(window.get());
    QStringList importTexts;  // what the panel hands the import
    const IFreeNode import = dm->Language->SelectSingleNode(QStringLiteral("导入表格界面"));
    for (int i = 0; import && i < import->ChildCount(); ++i)
      importTexts << import->ChildNodes(i)->NodeName() + u'=' + import->ChildNodes(i)->Text();
    importTable.loadLanguage(importTexts);
    dialog(&importTable);
    window->ColorEgg1GetEgg();
    for (QMdiSubWindow* w : window->sbShow->subWindowList())
      if (qobject_cast<TfmSerialMon*>(w->widget())) {
        Walk.Walk(w, QStringLiteral("serial monitor") + at);
        w->close();
      }
    QCoreApplication::processEvents();

    // The message boxes, with the shortest text a box shows, and Qt's own file dialogs and the folder
    // dialog: their buttons and captions speak the language too.
    Walk.SpeaksOnly = language;
    const QString suffix = language == QLatin1String("English") ? QStringLiteral("english") : QStringLiteral("chinese");
    for (TMsgKind kind : {TMsgKind::mkInfo, TMsgKind::mkAlert, TMsgKind::mkError, TMsgKind::mkQuestion}) {
      std::unique_ptr<QMessageBox> box = MakeMessageBox(window.get(), kind, MessageCaption(kind), QStringLiteral("OK"));
      dialog(box.get());
      if (kind == TMsgKind::mkInfo || kind == TMsgKind::mkQuestion) {
        box->show();
        box->grab().save(OutputPath(QStringLiteral("caption_msgbox%1_%2.png").arg(int(kind)).arg(suffix)));
        box->hide();
      }
    }
    for (TFileDialogKind kind : {TFileDialogKind::fdOpen, TFileDialogKind::fdSave}) {
      const std::unique_ptr<QFileDialog> files =
          MakeFileDialog(window.get(), {kind, QString(), TempRoot(), ParamFileFilter()});
      files->show();
      files->grab().save(OutputPath(QStringLiteral("caption_filedialog%1_%2.png").arg(int(kind)).arg(suffix)));
      Walk.Walk(files.get(), QStringLiteral("file dialog %1").arg(int(kind)) + at);
      files->hide();
    }
    {
      rz::TRzSelectFolderForm folders(window.get());
      folders.show();
      folders.grab().save(OutputPath(QStringLiteral("caption_folderdialog_%1.png").arg(suffix)));
      Walk.Walk(&folders, QStringLiteral("folder dialog") + at);
      folders.hide();
    }
    Walk.SpeaksOnly.clear();
  }

  static void Bring(rz::TRzTabSheet* page) {
    for (rz::TRzTabSheet* p = page; p; p = p->PageControl() ? Holder(p->PageControl()) : nullptr)
      if (p->PageControl()) p->PageControl()->SetActivePage(p);
  }
  static QString MessageCaption(TMsgKind kind) {
    switch (kind) {
      case TMsgKind::mkAlert: return LangText(QStringLiteral("提示框/警告"));
      case TMsgKind::mkError: return LangText(QStringLiteral("提示框/错误"));
      case TMsgKind::mkInfo: return LangText(QStringLiteral("提示框/提示"));
      case TMsgKind::mkQuestion: break;
    }
    return LangText(QStringLiteral("提示框/询问"));
  }
  static rz::TRzTabSheet* Holder(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (auto* page = qobject_cast<rz::TRzTabSheet*>(p)) return page;
    return nullptr;
  }

  // Clicks a node as a user does.
  void Click(rz::TTreeNode* node) {
    window->TreeView1->scrollToItem(node);
    const QRect r = window->TreeView1->visualItemRect(node);
    QTest::mouseClick(window->TreeView1->viewport(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
  }

  CaptionWalk Walk;
  rz::TTreeNode* program = nullptr;
};

TEST_F(CaptionFit, EveryCaptionOfEveryFormFitsInBothLanguages) {
  // At the window's own first size: the main window as started in Chinese, then both languages by the
  // switch, where captions used to wrap into the width the other language left. The screen holds an area
  // of each kind the kind pages edit.
  window->resize(1024, 700);
  const QString file = TempRoot() + QStringLiteral("/captionfit.led");
  QFile::remove(file);
  ASSERT_TRUE(QFile::copy(DataPath(QStringLiteral("screendoc/areapages.led")), file));
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  NextFiles() = {file};
  window->O2->trigger();
  rz::TTreeNode* screen = window->TreeView1->Items().GetFirstNode();
  while (screen && screen->Text() != QStringLiteral("分区页屏")) screen = screen->getNextSibling();
  ASSERT_TRUE(screen);
  program = screen->Item(0);
  Walk.UserTexts = {screen->Text()};
  WalkMainWindow(QStringLiteral("中文"));
  SwitchTo(QStringLiteral("English"));
  Walk.English = true;
  WalkEverything(QStringLiteral("English"));
  Walk.English = false;
  SaveWindow(QStringLiteral("caption_main_english.png"));
  for (rz::TRzTabSheet* page : {window->tbProgram, window->tbClockEdit}) {
    Bring(page);
    QCoreApplication::processEvents();
    window->Panel1->grab().save(OutputPath(QStringLiteral("caption_%1_english.png").arg(WidgetName(page))));
  }
  // The clock keeps the formats it was given in Chinese, which the English lists do not hold.
  Click(program->Item(apClock));
  const IFreeNode clock = window->FindElementXML(program->Item(apClock));
  EXPECT_EQ(window->dtFormats->currentText(), clock->GetAttribute(dockey::DateFormat));
  EXPECT_EQ(window->wkFormats->currentText(), clock->GetAttribute(dockey::WeekFormat));
  for (int area : {apVoice, apSubtitle, apClock}) {
    Click(program->Item(area));
    if (area == apSubtitle) window->PageControl4->SetActivePage(window->TabSheet2);
    QCoreApplication::processEvents();
    window->Panel1->grab().save(OutputPath(QStringLiteral("caption_area%1_english.png").arg(area)));
  }
  SwitchTo(QStringLiteral("中文"));
  WalkEverything(QStringLiteral("中文"));
  Bring(window->tbProgram);
  SaveWindow(QStringLiteral("caption_main_chinese.png"));
  EXPECT_TRUE(Walk.Cuts.empty()) << Walk.Cuts.size() << " captions do not fit:\n" << Listed(Walk.Cuts);
}

}  // namespace
// A message naming something of the user's that no line break can split (a screen named by a long run of
// letters) stays inside the screen: the run keeps its start and end around an ellipsis. Text a line may
// break in, Chinese or a path, is shown whole.
TEST(MessageBoxFit, ARunNoLineCanBreakIsElidedAndTheBoxStaysNarrow) {
  const QString latin = QStringLiteral("Hall") + QString(192, u'W') + QStringLiteral("East");
  const QString chinese = QString(200, u'屏');
  const QString path = QStringLiteral("/home/user/screens/") + QString(10, u'a') + QStringLiteral("/b.led");
  const struct {
    const char* Name;
    QString Named;
    bool Whole;
  } cases[] = {{"latin name", latin, false}, {"chinese name", chinese, true}, {"path", path, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString text = QStringLiteral("显示屏“%1”已修改，关闭前要保存吗？").arg(c.Named);
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, TMsgKind::mkQuestion, QStringLiteral("提示"), text);
    box->show();
    QCoreApplication::processEvents();
    box->grab().save(OutputPath(QStringLiteral("msgbox_long_%1.png").arg(QString::fromLatin1(c.Name).replace(u' ', u'_'))));
    EXPECT_LE(box->width(), 720);
    if (c.Whole) {
      EXPECT_EQ(box->text(), text);
    } else {
      EXPECT_TRUE(box->text().contains(QStringLiteral("“HallWWW"))) << box->text().toStdString();
      EXPECT_TRUE(box->text().contains(QStringLiteral("WWWEast”"))) << box->text().toStdString();
      EXPECT_TRUE(box->text().contains(QChar(0x2026)));
      EXPECT_TRUE(box->text().endsWith(QStringLiteral("关闭前要保存吗？")));
    }
    box->hide();
  }
}

// The file dialogs' columns and side bar are as wide as what they show: sizes, types and dates whole,
// and the side bar's places, in Chinese ("348 KiB", "纯文本文档", "2026/12/16 21:40") and in English
// ("Computer"). The dialog is opened as the first time, with no widths Qt kept from an earlier one (Qt's
// own widths, made for short English words, cut them).
TEST(FileDialogFit, ColumnsAndSideBarShowWhatTheyHold) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const auto& [name, bytes] : {std::pair{"说明文档.txt", 356400}, std::pair{"EX1A_test.qvt", 1200}}) {
    QFile file(folder.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'a'));
  }
  const QLocale before;
  struct LocaleGuard {
    QLocale Saved;
    ~LocaleGuard() { QLocale::setDefault(Saved); }
  } guard{before};
  for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    // Qt keeps a dialog's widths in its own settings when it closes: a first open has none.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(nullptr, {TFileDialogKind::fdOpen, QString(), folder.path(), QString()});
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_TRUE(view && sidebar && model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(20000));
    QCoreApplication::processEvents();
    dialog->grab().save(OutputPath(QStringLiteral("filedialog_columns_%1.png").arg(locale.name())));
    ASSERT_EQ(model->rowCount(view->rootIndex()), 2);
    for (int column = 1; column < view->header()->count(); ++column) {
      if (view->isColumnHidden(column)) continue;
      for (int row = 0; row < 2; ++row) {
        const QModelIndex index = model->index(row, column, view->rootIndex());
        const QString text = index.data().toString();
        // What the cell needs: its text in the view's font, and the margins the delegate asks for.
        const int wanted = std::max(view->fontMetrics().horizontalAdvance(text), view->sizeHintForIndex(index).width());
        EXPECT_GE(view->columnWidth(column), wanted) << "column " << column << " \"" << text.toStdString() << "\"";
      }
    }
    for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
      const QModelIndex index = sidebar->model()->index(row, 0);
      EXPECT_GE(sidebar->viewport()->width(), sidebar->sizeHintForIndex(index).width())
          << "side bar \"" << index.data().toString().toStdString() << "\"";
    }
  }
}

}  // namespace tavrino::test
