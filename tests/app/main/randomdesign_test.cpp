// Random designs, opened in the main window and sent to the simulated card: what the card reads for each
// dot area is what the design screen shows, page for page and dot for dot; a text area reaches the card as
// typed, at a size of the list, and the card draws it in its own font as the design screen shows it; a screen saved, closed and opened again sends the same bytes; and a design the application must
// refuse sends nothing and says why in one message naming the program.
// TAVRINO_DESIGN_SEEDS=first:count runs other or more designs than the fixed ones (a longer run by hand).
#include <QDir>
#include <QFontMetrics>
#include <cstdio>
#include <QFile>
#include <algorithm>
#include <random>
#include <set>

#include "../../protocol/connection/mgrtestsupport.h"
#include "../../protocol/content/cardpages.h"
#include "../../protocol/send/sendtestsupport.h"
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "app/device/sendprogram.h"
#include "app/dialogs/animatewordedit.h"
#include "app/dialogs/fontpanel.h"
#include "app/dialogs/myrichedit.h"
#include "app/dialogs/newscreen.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/toolbutton.h"
#include "richtext/edit/rvedit.h"
#include "devicewindowfixture.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/textout.h"
#include "ledscreen/render/getkeyword.h"
#include "platform/base/gbk.h"
#include "platform/system/dmservices.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"

namespace tavrino::test {
namespace {

const QDateTime kDesignNow(QDate(2026, 12, 16), QTime(9, 30, 0));

// What the generator chose for one area, to say in a failure.
struct TPlaced {
  TAreaKind Kind;
  QRect Rect;
  QString Name;
};

struct TDesign {
  int Seed = 0;
  int ColourIndex = 0;
  QSize Size;
  std::vector<std::vector<TPlaced>> Programs;
  QString Refused;  // the program a refusal must name; empty for a design that sends
  QString RefusedArea;  // or the clock area a refusal may name instead: its digits cannot fit it
  bool Border = false;
  QString Describe() const {
    QString s = QStringLiteral("seed %1: %2x%3 colours %4%5")
                    .arg(Seed)
                    .arg(Size.width())
                    .arg(Size.height())
                    .arg(ColourIndex)
                    .arg(Border ? QStringLiteral(" with a program border") : QString());
    for (size_t p = 0; p < Programs.size(); ++p) {
      s += QStringLiteral("\n program %1:").arg(p + 1);
      for (const TPlaced& a : Programs[p])
        s += QStringLiteral(" [%1 kind %2 at %3,%4 %5x%6]")
                 .arg(a.Name)
                 .arg(int(a.Kind))
                 .arg(a.Rect.x())
                 .arg(a.Rect.y())
                 .arg(a.Rect.width())
                 .arg(a.Rect.height());
    }
    return s;
  }
};

// Makes a random design through the main window: "新建显示屏", the program and area buttons, the position
// boxes, typing into the subtitle's panel and the text's box, the single-line box.
class DesignMaker {
 public:
  DesignMaker(TfmMain& window, int seed) : W(window), rng(uint32_t(seed)) { D.Seed = seed; }

  // The screen's tree node, or null when the window did not make it.
  rz::TTreeNode* Make() {
    static const QSize sizes[] = {{64, 16}, {64, 32}, {96, 32}, {128, 32}, {128, 64}, {192, 48}, {256, 64}};
    D.Size = Pick(sizes);
    D.ColourIndex = Int(0, 2);
    W.EditNewScreen = [this](TScreenProps& p) {
      p.DeviceName = QStringLiteral("随机屏%1").arg(D.Seed);
      p.ScreenWidth = D.Size.width();
      p.ScreenHeight = D.Size.height();
      p.ScreenColorIndex = D.ColourIndex;
      return true;
    };
    W.N1->trigger();
    rz::TTreeNode* screen = W.TreeView1->Selected();
    if (!screen || screen->Level() != 0) return nullptr;
    const int programs = Int(1, 3);
    const int refusedProgram = Int(0, 4) == 0 ? Int(0, programs - 1) : -1;
    for (int p = 0; p < programs; ++p) {
      W.TreeView1->SetSelected(screen);
      QTest::mouseClick(W.rztbProgram, Qt::LeftButton);
      rz::TTreeNode* program = W.TreeView1->Selected();
      if (!program || program->Level() != 1) return nullptr;
      D.Programs.emplace_back();
      for (int a = Int(1, 4); a > 0; --a) AddRandomArea(program, p);
      if (Int(0, 2) == 0 && W.lstCustomBorder->Count() > 1) {
        // A border chosen on the program page after the areas were placed.
        W.TreeView1->SetSelected(program);
        W.lstCustomBorder->SetItemIndex(Int(1, W.lstCustomBorder->Count() - 1));
        W.lstCustomBorderChange();
        TTimer::Advance(300);  // subtitles laid out again for their new size
        D.Border = true;
        // Areas the border left on each other are told at once; the send refuses the program.
        if (!Messages().empty() && Messages().back().Text.contains(program->Text())) {
          D.Refused = program->Text();
          Messages().clear();
        }
        // A text or count text area the border made lower than its font is refused for it.
        const IFreeNode doc = W.ScreenDataOf(screen)->XML()->ChildNodes(p);
        for (int i = 0; i < doc->ChildCount(); ++i) {
          const auto kind = AreaKindOf(doc->ChildNodes(i)->NodeName());
          if ((kind == TAreaKind::akText || kind == TAreaKind::akCount) &&
              doc->ChildNodes(i)->GetAttribute(dockey::Height).toInt() <
                  CardFontDots(doc->ChildNodes(i)->GetAttribute(dockey::FontSize).toInt()))
            D.Refused = program->Text();
        }
      }
      if (p == refusedProgram && !D.Programs[size_t(p)].empty()) {
        // A second area over the first: the program is refused for the overlap.
        AddArea(program, p, TAreaKind::akPicture, D.Programs[size_t(p)].front().Rect);
        D.Refused = program->Text();
      }
    }
    return screen;
  }

  TDesign D;

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[size_t(Int(0, int(N) - 1))];
  }

  // A free rectangle of the screen, or an empty one when none was found.
  QRect FreeRect(int program) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      const int w = Int(1, D.Size.width() / 8) * 8, h = Int(2, D.Size.height() / 4) * 4;
      const int x = Int(0, (D.Size.width() - w) / 8) * 8, y = Int(0, (D.Size.height() - h) / 4) * 4;
      const QRect r(x, y, w, h);
      bool free = true;
      for (const TPlaced& other : D.Programs[size_t(program)]) free = free && !other.Rect.intersects(r);
      if (free) return r;
    }
    return {};
  }

  QString Words() {
    static const char* const words[] = {"欢迎", "光临", "LED", "显示屏", "Hello", "world", "今日特价", "12:30", "￥99", "ok"};
    QString text;
    for (int n = Int(1, 5); n > 0; --n) {
      text += QString::fromUtf8(Pick(words));
      if (Int(0, 1)) text += u' ';
    }
    return text.trimmed();
  }

  void TypeInto(QWidget* target, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QApplication::sendEvent(target, &release);
    }
  }

  void Position(rz::TRzEdit* edit, int value) {
    edit->SetText(QString::number(value));
    QTest::keyClick(edit, Qt::Key_Return);
  }

  void AddRandomArea(rz::TTreeNode* program, int p) {
    const QRect r = FreeRect(p);
    if (r.isEmpty()) return;
    static const TAreaKind kinds[] = {TAreaKind::akSubtitle, TAreaKind::akSubtitle, TAreaKind::akText,
                                      TAreaKind::akClock, TAreaKind::akCount, TAreaKind::akPicture};
    TAreaKind kind = Pick(kinds);
    // Their font is 16 dots.
    if ((kind == TAreaKind::akText || kind == TAreaKind::akCount) && r.height() < 16) kind = TAreaKind::akSubtitle;
    AddArea(program, p, kind, r);
  }

  void AddArea(rz::TTreeNode* program, int p, TAreaKind kind, const QRect& r) {
    W.TreeView1->SetSelected(program);
    const std::map<TAreaKind, rz::TRzToolButton*> buttons = {
        {TAreaKind::akSubtitle, W.rztbSubtitle}, {TAreaKind::akText, W.rztbText},
        {TAreaKind::akClock, W.rztbClock},       {TAreaKind::akCount, W.rztbCount},
        {TAreaKind::akPicture, W.rztbGraphic}};
    QTest::mouseClick(buttons.at(kind), Qt::LeftButton);
    rz::TTreeNode* area = W.TreeView1->Selected();
    if (!area || area->Level() != 2) {
      ADD_FAILURE() << "no area was added";
      return;
    }
    QRect placed = r;
    // Out of the way first, so that no size is cut by the old place.
    Position(W.edtPX, 0);
    Position(W.edtPY, 0);
    Position(W.edtPW, r.width());
    Position(W.edtPH, r.height());
    Position(W.edtPX, r.x());
    Position(W.edtPY, r.y());
    switch (kind) {
      case TAreaKind::akSubtitle: {
        TMyRichEdit* panel = W.MyRichEdit1;
        panel->rve->setFocus();
        QTest::keyClick(panel->rve, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(panel->rve, Qt::Key_Delete);
        TypeInto(panel->rve, Words());
        if (Int(0, 1)) QTest::mouseClick(W.chkSingleLine, Qt::LeftButton);
        TTimer::Advance(300);
        break;
      }
      case TAreaKind::akText: {
        W.RzMemo2->setPlainText(Words());
        // A size of the list the card draws in the area: 12 comes out in its 16-dot font.
        std::vector<int> fitting;
        for (int i = 0; i < W.RzComboBox1->Count(); ++i)
          if (CardFontDots(W.RzComboBox1->itemText(i).toInt()) <= r.height()) fitting.push_back(i);
        if (!fitting.empty()) {
          W.RzComboBox1->SetItemIndex(fitting[size_t(Int(0, int(fitting.size()) - 1))]);
          W.RzComboBox1Change();
        }
        break;
      }
      case TAreaKind::akClock: placed = FitClock(p, area, r); break;
      default: break;
    }
    D.Programs[size_t(p)].push_back({kind, placed, area->Text()});
  }

  // A clock is made large enough for its text where the screen and the other areas leave room, as a user
  // would who sees it cut; one whose digits still cannot fit its area is refused at the send.
  QRect FitClock(int p, rz::TTreeNode* area, QRect r) {
    rz::TTreeNode* screen = area->Parent()->Parent();
    TLEDScreen* led = W.DesignOf(screen)->LEDScreen1;
    const auto* clock = dynamic_cast<TLEDClock*>(led->Element(led->ElementCount() - 1));
    if (!clock) {
      ADD_FAILURE() << "the new clock is not on the design screen";
      return r;
    }
    const QSize need = clock->ContentExtent();
    const QRect grown(r.topLeft(), QSize(std::min(std::max(r.width(), need.width()), D.Size.width() - r.x()),
                                         std::min(std::max(r.height(), need.height()), D.Size.height() - r.y())));
    const auto& others = D.Programs[size_t(p)];
    if (std::none_of(others.begin(), others.end(), [&](const TPlaced& o) { return o.Rect.intersects(grown); })) {
      Position(W.edtPW, grown.width());
      Position(W.edtPH, grown.height());
      r = grown;
    }
    const TCardTemplate t =
        BuildCardTemplate(clock->Font(), clock->FontDiv(), clock->SingleLine(),
                          QSize(clock->ClientWidth(), clock->ClientHeight()),
                          TemplateText(clock->DispalyFormat(), tkClock), tkClock);
    if (t.FieldsOutside > 0 && D.RefusedArea.isEmpty()) D.RefusedArea = area->Text();
    return r;
  }

  TfmMain& W;
  std::mt19937 rng;
};

// A time area's template with its fields written as the card fills them: the text a reader expects to see.
// Letter runs are read as the card's walk reads them (a bar after a run is one more letter of it and ends
// what is read of the line); a weekday is left as its keyword (its line is not compared).
QString FilledTemplate(const QString& ATemplate, const cardside::TemplateValues& AValues) {
  const auto digits = [](int AValue, int ACount) {
    int place = 1;
    for (int i = 0; i < ACount; ++i) place *= 10;
    return QStringLiteral("%1").arg(std::abs(AValue) % place, ACount, 10, QLatin1Char('0'));
  };
  const QString sign = AValues.Temperature < 0 ? QStringLiteral("-") : QStringLiteral("+");
  const auto ascii = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  QStringList lines;
  for (const QString& line : ATemplate.split(QStringLiteral("\r\n"))) {
    QString out;
    qsizetype i = 0;
    bool read = true;  // a bar ends what is read of a line
    while (i < line.size()) {
      if (!read || !ascii(line[i])) {
        read = read && line[i] != u'|';
        out += line[i++];
        continue;
      }
      qsizetype j = i;
      while (j < line.size() && ascii(line[j])) ++j;
      QString run = line.mid(i, j - i);
      const bool bar = j < line.size() && line[j] == u'|';
      if (bar) run += run.back();
      const QString k = run.toLower();
      QString value = line.mid(i, j - i + (bar ? 1 : 0));
      if (k == u"yy") value = digits(AValues.Year, 2);
      else if (k == u"mm") value = digits(AValues.Month, 2);
      else if (k == u"dd") value = digits(AValues.Day, 2);
      else if (k == u"hh") value = digits(AValues.Hour, 2);
      else if (k == u"nn") value = digits(AValues.Minute, 2);
      else if (k == u"ss") value = digits(AValues.Second, 2);
      else if (k == u"ttt") value = sign + digits(AValues.Temperature, 2);
      else if (k == u"zzz") value = sign + digits(AValues.Humidity, 2);
      else if (k.size() <= 4 && k == QString(k.size(), u'b')) value = digits(AValues.Days, int(k.size()));
      out += value;
      i = j + (bar ? 1 : 0);
      read = !bar;
    }
    lines << out;
  }
  return lines.join(QStringLiteral("\r\n"));
}

// The dots of a picture that are lit.
std::vector<bool> LitMask(const QImage& AImage) {
  std::vector<bool> lit;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x) lit.push_back((AImage.pixel(x, y) & 0xFFFFFF) != 0);
  return lit;
}

class RandomDesigns : public DeviceWindowFixture {
 protected:
  void SetUp() override {
    DeviceWindowFixture::SetUp();
    window->Sender().Now = [] { return kDesignNow; };
    OpenOnSim(LED(), sim, ctByTCP);
  }
  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }

  // A new screen of this size (and colours, where given) made through "新建显示屏", with one program; the
  // program's node.
  rz::TTreeNode* NewScreen(const QString& name, int width, int height, int colorIndex = -1) {
    window->EditNewScreen = [=](TScreenProps& p) {
      p.DeviceName = name;
      p.ScreenWidth = width;
      p.ScreenHeight = height;
      if (colorIndex >= 0) p.ScreenColorIndex = colorIndex;
      return true;
    };
    window->N1->trigger();
    Screen = Tree().Selected();
    if (!Screen) return nullptr;
    DeviceName = Screen->Text();
    QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
    return Tree().Selected();
  }
  // Adds an area by its toolbar button and places it through the position boxes.
  void Place(rz::TTreeNode* program, rz::TRzToolButton* button, const QRect& r) {
    Tree().SetSelected(program);
    QTest::mouseClick(button, Qt::LeftButton);
    for (const auto& [edit, value] : {std::pair{window->edtPX, 0}, {window->edtPY, 0}, {window->edtPW, r.width()},
                                      {window->edtPH, r.height()}, {window->edtPX, r.x()}, {window->edtPY, r.y()}}) {
      edit->SetText(QString::number(value));
      QTest::keyClick(edit, Qt::Key_Return);
    }
  }

  void Open() {
    ASSERT_TRUE(window->OpenScreenFile(File, true));
    Screen = Tree().Items().GetFirstNode();
    while (Screen && Screen->Text() != DeviceName) Screen = Screen->getNextSibling();
    ASSERT_TRUE(Screen);
  }
  void Close() {
    ASSERT_TRUE(window->CloseScreen(window->DesignOf(Screen), Screen));
    Screen = nullptr;
  }
  std::vector<QByteArray> Send() {
    sim.ClearReceived();
    Messages().clear();
    Tree().SetSelected(Screen);
    window->btnSendProgram->Click();
    std::vector<QByteArray> frames;
    for (const auto& r : sim.Received()) frames.push_back(r.Frame);
    return frames;
  }
  // Per program (in the order sent) and area block: the dot pages the card read.
  std::map<std::pair<int, int>, std::vector<QImage>> CardPages(const std::vector<QByteArray>& frames, int planes) {
    std::map<uint8_t, cardside::ProgramFrame> programs;
    std::map<std::pair<int, int>, std::vector<cardside::ItemPiece>> pieces;
    for (const QByteArray& f : frames) {
      if (const auto program = cardside::ReadProgramFrame(f)) programs[program->ProgramID] = *program;
      if (const auto piece = cardside::ReadItemPiece(f)) pieces[{piece->ProgramID, piece->Block}].push_back(*piece);
    }
    std::map<std::pair<int, int>, std::vector<QImage>> pages;
    for (const auto& [key, list] : pieces) {
      const auto content = cardside::JoinPieces(list);
      const auto& program = programs[uint8_t(key.first)];
      if (!content || size_t(key.second) > program.Areas.size() || key.second < 1) {
        ADD_FAILURE() << "program " << key.first << " block " << key.second << ": no content the card can join";
        continue;
      }
      const auto read =
          cardside::ReadDotPages(*content, program.Areas[size_t(key.second - 1)], list[0].Pages, planes, LED().Compress());
      if (!read) {
        ADD_FAILURE() << "program " << key.first << " block " << key.second << ": the card cannot read the dots";
        continue;
      }
      for (const cardside::DotPage& page : *read) pages[key].push_back(DotsToImage(page));
    }
    return pages;
  }
  // The pages the design screen shows for area a of program p.
  std::vector<QImage> Designed(int p, int a) {
    Tree().SetSelected(Screen->Item(p));
    QCoreApplication::processEvents();
    TLEDElement* element = window->DesignOf(Screen)->LEDScreen1->Element(a);
    std::vector<QImage> pages;
    if (!element) return pages;
    for (int i = 0; i < element->PageCount(); ++i) {
      element->SetActivePageIndex(i);
      pages.push_back(element->ActivePage().convertToFormat(QImage::Format_RGB32));
    }
    return pages;
  }
  // The pages the card draws of the text item of area block of program programID, in its own font.
  static std::vector<QImage> TextPagesOnCard(const std::vector<QByteArray>& frames, int programID, int block) {
    std::optional<cardside::ProgramFrame> program;
    std::optional<cardside::TextItem> item;
    for (const QByteArray& f : frames) {
      if (const auto read = cardside::ReadProgramFrame(f); read && read->ProgramID == programID) program = read;
      if (const auto read = cardside::ReadTextItem(f); read && read->ProgramID == programID && read->Block == block)
        item = read;
    }
    if (!program || !item || size_t(block) > program->Areas.size()) return {};
    return CardTextPages(*item, program->Areas[size_t(block - 1)]);
  }
  static std::optional<QString> TextOnCard(const std::vector<QByteArray>& frames, int programID, int block) {
    for (const QByteArray& f : frames)
      if (const auto item = cardside::ReadTextItem(f); item && item->ProgramID == programID && item->Block == block)
        return FromAnsi(item->Text);
    return std::nullopt;
  }

  void Check(int seed) {
    Messages().clear();
    DesignMaker maker(*window, seed);
    Screen = maker.Make();
    const TDesign& d = maker.D;
    SCOPED_TRACE(d.Describe().toStdString());
    ASSERT_TRUE(Screen);
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
    DeviceName = Screen->Text();
    LED().SetScreenParam(d.Size.width(), d.Size.height(), TScreenColorStyle(d.ColourIndex), pkLow, pkHigh, st41, 0, 0, 0);
    const std::vector<QByteArray> first = Send();

    if (!d.Refused.isEmpty() || !d.RefusedArea.isEmpty()) {
      for (const QByteArray& f : first) EXPECT_FALSE(cardside::ReadProgramFrame(f)) << "a refused design sends no program";
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_EQ(Messages().size(), 1u);
      EXPECT_TRUE((!d.Refused.isEmpty() && Errors()[0].Text.contains(d.Refused)) ||
                  (!d.RefusedArea.isEmpty() && Errors()[0].Text.contains(d.RefusedArea)))
          << Errors()[0].Text.toStdString();
      window->CloseScreen(window->DesignOf(Screen), Screen);
      return;
    }
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();

    const auto cardPages = CardPages(first, d.ColourIndex + 1);
    for (size_t p = 0; p < d.Programs.size(); ++p) {
      const int programID = int(p) + 5;
      for (size_t a = 0; a < d.Programs[p].size(); ++a) {
        const TPlaced& area = d.Programs[p][a];
        SCOPED_TRACE(QStringLiteral("program %1 %2").arg(p + 1).arg(area.Name).toStdString());
        const int block = int(a) + 1;
        if (area.Kind == TAreaKind::akPicture) continue;  // a new picture area holds no picture
        if (area.Kind == TAreaKind::akText) {
          const QString typed = window->ScreenDataOf(Screen)->XML()->ChildNodes(int(p))->ChildNodes(int(a))->GetAttribute(dockey::Content);
          EXPECT_EQ(TextOnCard(first, programID, block), std::optional<QString>(typed));
          const std::vector<QImage> card = TextPagesOnCard(first, programID, block), designed = Designed(int(p), int(a));
          EXPECT_FALSE(card.empty()) << "the card has no font for the text";
          EXPECT_EQ(card.size(), designed.size()) << "text pages";
          EXPECT_TRUE(card == designed) << "the card draws the text otherwise than the design screen";
          if (card != designed && !card.empty() && !designed.empty())
            SaveEnlarged({designed.front(), card.front()},
                         QStringLiteral("randomdesign_%1_%2_%3.png").arg(seed).arg(p + 1).arg(a + 1));
          continue;
        }
        if (area.Kind != TAreaKind::akSubtitle && area.Kind != TAreaKind::akPicture) continue;
        const auto found = cardPages.find({programID, block});
        if (found == cardPages.end()) {
          ADD_FAILURE() << "no dots reached the card";
          continue;
        }
        const std::vector<QImage> designed = Designed(int(p), int(a));
        if (found->second != designed && !designed.empty()) {
          SaveEnlarged({designed.front(), found->second.front()},
                       QStringLiteral("randomdesign_%1_%2_%3.png").arg(seed).arg(p + 1).arg(a + 1));
        }
        EXPECT_EQ(found->second.size(), designed.size()) << "pages";
        EXPECT_TRUE(found->second == designed) << "the card's dots differ from the design screen's";
      }
    }

    // Saved, closed and opened again, the screen sends the same bytes.
    File = window->ScreenDataOf(Screen)->FileName();
    Close();
    Open();
    EXPECT_TRUE(Send() == first) << "the reopened screen sends other bytes";
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0].Text.toStdString());
    Close();
  }

  // A new 64 x 32 screen of the colour kind (0 single, 1 dual, 2 full colour) holding one program, the program
  // selected.
  void NewSmallScreenWithAProgram(const QString& name, int colours) { ASSERT_TRUE(NewScreen(name, 64, 32, colours)); }
  // Gives the screen the colour kind `after` through 屏参设置 when it is not -1, and the card the parameters of the
  // colour kind the screen then has, which it returns.
  int ColoursChangedTo(int colours, int after) {
    if (after >= 0) {
      Tree().SetSelected(Screen);
      EditScreenParams([&](TfmNewScreen& d) {
        rz::TRzRadioButton* radios[] = {d.RadioButton1, d.RadioButton2, d.RadioButton3};
        radios[after]->SetChecked(true);
        d.RadioButton1Click();
      });
      colours = after;
      EXPECT_EQ(window->ScreenDataOf(Screen)->XML()->GetAttribute(dockey::ScreenColorIndex), QString::number(colours));
    }
    // The board the colour chose may scan otherwise than the card: the program goes without the parameters.
    window->ShowDialog = [](QDialog*) { return int(TFrmCheckSP::kContinue); };
    LED().SetScreenParam(64, 32, TScreenColorStyle(colours), pkLow, pkHigh, st41, 0, 0, 0);
    return colours;
  }

  // One random design of time areas (see TimeAreasOnTheCardShowWhatTheDesignShows).
  void CheckTimeDesign(int seed, int& compared, int& refused, int& asText) {
    std::mt19937 rng(uint32_t(seed) * 7919u);
    const auto Int = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QDateTime now(QDate(2026, 12, 14).addDays(seed % 7), QTime(Int(0, 23), Int(0, 59), Int(0, 59)));
    SetAreaNowSource([now] { return now; });
    static const QSize sizes[] = {{64, 16}, {64, 32}, {96, 32}, {128, 32}, {128, 64}, {192, 48}, {256, 64}};
    const QSize size = sizes[Int(0, 6)];
    const int colours = Int(0, 2);
    rz::TTreeNode* program = NewScreen(QStringLiteral("时间屏%1").arg(seed), size.width(), size.height(), colours);
    ASSERT_TRUE(program && program->Level() == 1);

    enum TKind { kClock, kCountdown, kTemperature };
    struct TArea {
      TKind Kind;
      QRect Rect;
      QString Name, Says;
    };
    std::vector<TArea> areas;
    for (int n = Int(1, 2); n > 0; --n) {
      QRect r;
      for (int attempt = 0; attempt < 40 && r.isEmpty(); ++attempt) {
        const int w = Int(std::max(3, size.width() / 16), size.width() / 8) * 8;
        const int h = Int(std::max(3, size.height() / 8), size.height() / 4) * 4;
        const QRect c(Int(0, (size.width() - w) / 8) * 8, Int(0, (size.height() - h) / 4) * 4, w, h);
        if (std::none_of(areas.begin(), areas.end(), [&](const TArea& a) { return a.Rect.intersects(c); })) r = c;
      }
      if (r.isEmpty()) break;
      const TKind kind = TKind(Int(0, 2));
      rz::TRzToolButton* buttons[] = {window->rztbClock, window->rztbDownCount, window->rztbTempAndHumid};
      Place(program, buttons[kind], r);
      TArea area{kind, r, Tree().Selected()->Text(), {}};

      static const char* const fonts[] = {"宋体", "Tahoma", "Arial"};
      static const int points[] = {8, 9, 10, 12, 14, 16};
      TFontPanel* panel = kind == kClock ? window->FontPanel1 : window->FontPanel2;
      TFont font = panel->Font();
      font.Name = QString::fromUtf8(fonts[Int(0, 2)]);
      font.Size = points[Int(0, 5)];
      font.Style = (Int(0, 2) == 0 ? fsBold : 0) | (Int(0, 2) == 0 ? fsItalic : 0);
      panel->SetFont(font);
      const auto toggle = [](QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
      const auto typed = [&](rz::TRzComboBox* combo, void (TfmMain::*changed)(), const char* format) {
        combo->SetText(QString::fromUtf8(format));
        (*window.*changed)();
      };
      if (kind == kClock) {
        toggle(Int(0, 1) ? window->rzrbLineClock : window->RzRadioButton4);
        static const char* const dates[] = {"yyyy年mm月dd日", "YYYY-MM-DD", "YYYY/MM/DD", "MM/DD/YYYY", "DD/MM/YYYY"};
        static const char* const times[] = {"HH:NN:SS", "HH时NN分SS秒"};
        static const char* const weeks[] = {"星期日", "SUN", "Sunday"};
        typed(window->dtFormats, &TfmMain::dtFormatsChange, dates[Int(0, 4)]);
        typed(window->tmFormats, &TfmMain::tmFormatsChange, times[Int(0, 1)]);
        typed(window->wkFormats, &TfmMain::wkFormatsChange, weeks[Int(0, 2)]);
        rz::TRzCheckBox* parts[] = {window->RzCheckBox9, window->RzCheckBox10, window->RzCheckBox11};
        if (Int(0, 2) == 0) toggle(parts[Int(0, 2)]);
      } else {
        window->EdtTimeFormat->SetItemIndex(Int(0, window->EdtTimeFormat->Count() - 1));
        window->EdtTimeFormatChange();
        if (Int(0, 1)) toggle(window->rzcbLine);
      }
      // Made large enough for its text where the screen and the other areas leave room, as a user would
      // who sees the text cut; where there is no room, with the smallest font.
      const auto* element = dynamic_cast<TLEDClock*>(window->DesignOf(Screen)->LEDScreen1->Element(int(areas.size())));
      ASSERT_TRUE(element);
      const auto grow = [&] {
        const QSize need = element->ContentExtent() + QSize(Int(0, 8), Int(0, 4));
        const QRect grown(r.topLeft(), QSize(std::min(std::max(r.width(), need.width()), size.width() - r.x()),
                                             std::min(std::max(r.height(), need.height()), size.height() - r.y())));
        if (std::any_of(areas.begin(), areas.end(), [&](const TArea& a) { return a.Rect.intersects(grown); })) return false;
        for (const auto& [edit, value] : {std::pair{window->edtPW, grown.width()}, {window->edtPH, grown.height()}}) {
          edit->SetText(QString::number(value));
          QTest::keyClick(edit, Qt::Key_Return);
        }
        area.Rect = r = grown;
        return grown.width() >= need.width() && grown.height() >= need.height();
      };
      if (Int(0, 5) > 0 && !grow()) {
        font.Size = 8;
        panel->SetFont(font);
        grow();
      }
      const IFreeNode doc = window->GetElementXML(Tree().Selected());
      area.Says = QStringLiteral("%1 %2x%3 at %4,%5 font %6 \"%7\" one line %8")
                      .arg(area.Name)
                      .arg(r.width())
                      .arg(r.height())
                      .arg(r.x())
                      .arg(r.y())
                      .arg(doc->GetAttribute(dockey::Font), doc->GetAttribute(dockey::DisplayFormat),
                           doc->GetAttribute(dockey::SingleLine));
      areas.push_back(area);
    }
    QString says = QStringLiteral("seed %1: %2x%3 colours %4 at %5").arg(seed).arg(size.width()).arg(size.height())
                       .arg(colours).arg(now.toString(Qt::ISODate));
    for (const TArea& a : areas) says += QStringLiteral("\n  ") + a.Says;
    SCOPED_TRACE(says.toStdString());
    Messages().clear();  // a font too high for its area was refused at once, and made smaller

    LED().SetScreenParam(size.width(), size.height(), TScreenColorStyle(colours), pkLow, pkHigh, st41, 0, 0, 0);
    const std::vector<QByteArray> frames = Send();
    if (!Errors().empty()) {
      // Refused: for a template that cannot fit, naming its area.
      ++refused;
      if (!qEnvironmentVariableIsEmpty("TAVRINO_TIME_DESIGN_SEEDS"))
        std::printf("refused: %s\n  %s\n", qPrintable(says), qPrintable(Errors()[0].Text));
      const QString outside = LangText(QStringLiteral("提示框/模板超出分区")).section(QStringLiteral("%1"), 1);
      EXPECT_TRUE(Errors()[0].Text.contains(outside)) << Errors()[0].Text.toStdString();
      EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const TArea& a) { return Errors()[0].Text.contains(a.Name); }))
          << Errors()[0].Text.toStdString();
      for (const QByteArray& f : frames) EXPECT_FALSE(cardside::ReadProgramFrame(f)) << "a refused design sends nothing";
      window->CloseScreen(window->DesignOf(Screen), Screen);
      return;
    }
    std::optional<cardside::ProgramFrame> programFrame;
    for (const QByteArray& f : frames)
      if (const auto read = cardside::ReadProgramFrame(f)) programFrame = read;
    ASSERT_TRUE(programFrame);
    ASSERT_EQ(programFrame->Areas.size(), areas.size());
    for (size_t a = 0; a < areas.size(); ++a) {
      SCOPED_TRACE(areas[a].Name.toStdString());
      std::vector<cardside::ItemPiece> pieces;
      for (const QByteArray& f : frames)
        if (const auto piece = cardside::ReadTemplatePiece(f); piece && piece->Block == a + 1) pieces.push_back(*piece);
      const auto content = cardside::JoinPieces(pieces);
      ASSERT_TRUE(content);
      const cardside::AreaRect rect = programFrame->Areas[a];
      const auto read = cardside::ReadTemplateContent(*content, rect, colours + 1);
      ASSERT_TRUE(read);
      const std::vector<QImage> designed = Designed(0, int(a));
      ASSERT_EQ(designed.size(), 1u);
      TLEDElement* element = window->DesignOf(Screen)->LEDScreen1->Element(int(a));
      ASSERT_TRUE(element);
      cardside::TemplateValues values{now.date().year(), now.date().month(),  now.date().day(),
                                      now.time().hour(), now.time().minute(), now.time().second(),
                                      now.date().dayOfWeek()};
      if (const auto* countdown = dynamic_cast<TLEDBackClock*>(element))
        values.Days = int(std::abs(QDateTime(now.date(), QTime(0, 0)).msecsTo(countdown->TargetTime())) / 86400000);
      if (const auto* weather = dynamic_cast<TLEDWeatherClock*>(element)) {
        values.Temperature = weather->A;
        values.Humidity = weather->B;
      }
      const QImage card = DotsToImage(cardside::ComposeTemplate(*read, rect, values));
      if (card != designed[0])
        SaveEnlarged({designed[0], card}, QStringLiteral("randomdesign_time_%1_%2.png").arg(seed).arg(a + 1));
      EXPECT_TRUE(card == designed[0]) << "the card shows other dots than the design screen";
      ++compared;
      // And both show the text a reader expects: the template with its digits written in, drawn as a text
      // is (the words set beside the digits, level with them). Left out: italic letters, which the card's
      // digit boxes cut; a temperature sign narrower or wider than a digit, which the card sets in a digit's
      // room; and the line of a weekday, whose name the card sets in a room of its own.
      const auto* clock = dynamic_cast<TLEDClock*>(element);
      ASSERT_TRUE(clock);
      const QFontMetrics metrics(LEDFont(clock->Font()));
      const bool temperature = dynamic_cast<TLEDWeatherClock*>(element) != nullptr;
      const TTemplateKind kind = temperature ? tkTemperature : dynamic_cast<TLEDBackClock*>(element) ? tkCountdown : tkClock;
      const QString templ = TemplateText(clock->DispalyFormat(), kind);
      const bool weekday = std::any_of(read->Fields.begin(), read->Fields.end(), [](const auto& f) { return f.Code == 21; });
      if ((clock->Font().Style & fsItalic) ||
          (temperature && (metrics.horizontalAdvance(QStringLiteral("+")) != metrics.horizontalAdvance(QStringLiteral("0")) ||
                           metrics.horizontalAdvance(QStringLiteral("-")) != metrics.horizontalAdvance(QStringLiteral("0")))) ||
          (weekday && clock->SingleLine()))
        continue;
      TGetKeyWord text;
      text.SetSingleLine(clock->SingleLine());
      text.SetFont(clock->Font());
      text.SetBitmapSize(rect.Width, rect.Height);
      text.SetFontDiv(clock->FontDiv());
      text.SetSourceText(FilledTemplate(templ, values));
      std::vector<bool> expected = LitMask(text.Bitmap()), shown = LitMask(designed[0]);
      ASSERT_EQ(expected.size(), shown.size());
      for (const cardside::TemplateField& f : read->Fields) {
        if (f.Code != 21) continue;
        for (int y = std::max(0, f.Y - rect.Y); y < std::min(rect.Height, f.Y - rect.Y + read->MaxHeight); ++y)
          for (int x = 0; x < rect.Width; ++x) expected[size_t(y * rect.Width + x)] = shown[size_t(y * rect.Width + x)] = false;
      }
      if (expected != shown)
        SaveEnlarged({designed[0], text.Bitmap()}, QStringLiteral("randomdesign_time_text_%1_%2.png").arg(seed).arg(a + 1));
      EXPECT_TRUE(expected == shown) << "the design screen and the card show other dots than the text with its digits: "
                                     << FilledTemplate(templ, values).toStdString();
      ++asText;
    }
    window->CloseScreen(window->DesignOf(Screen), Screen);
  }

  FastClock fast{5};
  cardsim::TCardSim sim;
  QString File, DeviceName;
  rz::TTreeNode* Screen = nullptr;
};

// A program border chosen after the areas were placed pulls them in from under it on all four sides at
// once; the first send has them so, and the screen saved and opened again sends the same bytes instead of
// trimming two more edges (and refusing a text whose font no longer fits).
TEST_F(RandomDesigns, AProgramBorderPullsTheAreasInOnEverySideAtOnce) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("边框屏"), 128, 32);
  ASSERT_TRUE(program);
  Place(program, window->rztbText, QRect(0, 0, 64, 32));
  window->RzMemo2->setPlainText(QStringLiteral("边框"));
  Place(program, window->rztbSubtitle, QRect(64, 0, 64, 32));
  ASSERT_GT(window->lstCustomBorder->Count(), 1);
  Tree().SetSelected(program);
  window->lstCustomBorder->SetItemIndex(1);
  window->lstCustomBorderChange();
  TTimer::Advance(300);
  const IFreeNode doc = window->ScreenDataOf(Screen)->XML()->ChildNodes(0);
  const int b = doc->GetAttribute(dockey::BorderSize).toInt();
  ASSERT_GT(b, 0);
  const auto rect = [&](int i) {
    const IFreeNode a = doc->ChildNodes(i);
    return QRect(a->GetAttribute(dockey::Left).toInt(), a->GetAttribute(dockey::Top).toInt(),
                 a->GetAttribute(dockey::Width).toInt(), a->GetAttribute(dockey::Height).toInt());
  };
  EXPECT_EQ(rect(0), QRect(b, b, 64 - b, 32 - 2 * b));
  EXPECT_EQ(rect(1), QRect(64, b, 64 - b, 32 - 2 * b));
  TLEDScreen* led = window->DesignOf(Screen)->LEDScreen1;
  for (int i = 0; i < led->ElementCount(); ++i) EXPECT_EQ(led->Element(i)->BoundsRect(), rect(i));

  LED().SetScreenParam(128, 32, csSingle, pkLow, pkHigh, st41, 0, 0, 0);
  const std::vector<QByteArray> first = Send();
  ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
  ASSERT_FALSE(first.empty());
  File = window->ScreenDataOf(Screen)->FileName();
  Close();
  Open();
  EXPECT_TRUE(Send() == first) << "the reopened screen sends other bytes";
  EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0].Text.toStdString());
}

// A single-line subtitle shorter than its area stands in the middle of the design screen: the card shows
// it there too, not at the left edge.
TEST_F(RandomDesigns, AShortSingleLineSubtitleStandsWhereTheDesignShowsIt) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("单行屏"), 128, 32);
  ASSERT_TRUE(program);
  Place(program, window->rztbSubtitle, QRect(0, 0, 128, 32));
  TMyRichEdit* panel = window->MyRichEdit1;
  panel->rve->setFocus();
  QTest::keyClick(panel->rve, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(panel->rve, Qt::Key_Delete);
  QTest::keyClicks(panel->rve, QStringLiteral("ok"));
  QTest::mouseClick(window->chkSingleLine, Qt::LeftButton);
  TTimer::Advance(300);
  LED().SetScreenParam(128, 32, csSingle, pkLow, pkHigh, st41, 0, 0, 0);
  const auto card = CardPages(Send(), 1);
  ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
  ASSERT_EQ(card.count({5, 1}), 1u);
  const std::vector<QImage> designed = Designed(0, 0);
  ASSERT_EQ(designed.size(), 1u);
  SaveEnlarged({designed[0], card.at({5, 1})[0]}, QStringLiteral("randomdesign_single_line.png"));
  EXPECT_TRUE(card.at({5, 1}) == designed);
}

// The report route chosen for subtitles, by the settings' SaveByRVE or by an area's own "RVE保存" in a
// screen file made by hand, lays the text out alike on the design screen and on the card, when typed and
// when the screen is opened again.
TEST_F(RandomDesigns, TheReportRouteLaysASubtitleOutAlikeOnTheDesignScreenAndTheCard) {
  const struct {
    const char* Name;
    bool Switch, AreaKey;
  } cases[] = {{"area key", false, true}, {"settings switch", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Switch) {
      // The settings are read when the window is made.
      window.reset();
      Ini().WriteString(QStringLiteral("Setting"), QStringLiteral("SaveByRVE"), QStringLiteral("1"));
      window = std::make_unique<TfmMain>();
      window->resize(900, 600);
      window->show();
      ASSERT_TRUE(test::PumpUntil([&] { return !window->FDevicesFinding; }));
      window->Sender().Now = [] { return kDesignNow; };
    }
    rz::TTreeNode* program = NewScreen(QString::fromLatin1(c.Name), 64, 32);
    ASSERT_TRUE(program);
    Place(program, window->rztbSubtitle, QRect(0, 0, 64, 32));
    if (c.AreaKey) window->GetElementXML(Tree().Selected())->SetAttribute(dockey::RVESave, QStringLiteral("True"));
    TMyRichEdit* panel = window->MyRichEdit1;
    panel->rve->setFocus();
    QTest::keyClick(panel->rve, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(panel->rve, Qt::Key_Delete);
    QTest::keyClicks(panel->rve, QStringLiteral("Ag"));
    QTest::keyClick(panel->rve, Qt::Key_Return);
    QTest::keyClicks(panel->rve, QStringLiteral("yQ"));
    TTimer::Advance(300);
    LED().SetScreenParam(64, 32, csSingle, pkLow, pkHigh, st41, 0, 0, 0);
    const auto card = CardPages(Send(), 1);
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
    ASSERT_EQ(card.count({5, 1}), 1u);
    const std::vector<QImage> designed = Designed(0, 0);
    ASSERT_FALSE(designed.empty());
    SaveEnlarged({designed[0], card.at({5, 1})[0]},
                 QStringLiteral("randomdesign_report_route_%1.png").arg(c.Switch ? 1 : 2));
    EXPECT_TRUE(card.at({5, 1}) == designed) << "the card's dots differ from the design screen's";
    File = window->ScreenDataOf(Screen)->FileName();
    Close();
    Open();
    EXPECT_TRUE(Designed(0, 0) == designed);
    Close();
  }
}

// A screen made single-colour in 屏参设置 shows its subtitle's yellow text red, as the card lights it, not in
// the colours it was laid out in before.
TEST_F(RandomDesigns, ASubtitleShowsOnlyTheColoursLeftAfterTheScreenLostColours) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("双色屏"), 64, 16, 1);
  ASSERT_TRUE(program);
  Place(program, window->rztbSubtitle, QRect(0, 0, 64, 16));
  TMyRichEdit* panel = window->MyRichEdit1;
  panel->rve->setFocus();
  QTest::keyClick(panel->rve, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(panel->rve, Qt::Key_Delete);
  QTest::keyClicks(panel->rve, QStringLiteral("OK"));
  QTest::keyClick(panel->rve, Qt::Key_A, Qt::ControlModifier);
  panel->ForeColorList()->SetSelected(clYellow);
  panel->ApplyTextConversion(7);
  TTimer::Advance(300);
  const auto lit = [](const QImage& page, QRgb colour) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += page.pixel(x, y) == colour;
    return n;
  };
  ASSERT_GT(lit(Designed(0, 0).at(0), qRgb(255, 255, 0)), 0);

  Tree().SetSelected(Screen);
  EditScreenParams([](TfmNewScreen& d) {
    d.RadioButton1->SetChecked(true);
    d.RadioButton1Click();
  });
  // The board the colour chose may scan otherwise than the card: the program goes without the parameters.
  window->ShowDialog = [](QDialog*) { return int(TFrmCheckSP::kContinue); };
  ASSERT_EQ(window->ScreenDataOf(Screen)->XML()->GetAttribute(dockey::ScreenColorIndex), QStringLiteral("0"));
  ASSERT_EQ(window->ScreenDataOf(Screen)->XML()->GetAttribute(dockey::ScreenWidth), QStringLiteral("64"));
  LED().SetScreenParam(64, 16, csSingle, pkLow, pkHigh, st41, 0, 0, 0);
  const auto card = CardPages(Send(), 1);
  ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
  ASSERT_EQ(card.count({5, 1}), 1u);
  const std::vector<QImage> designed = Designed(0, 0);
  ASSERT_EQ(designed.size(), 1u);
  SaveEnlarged({designed[0], card.at({5, 1})[0]}, QStringLiteral("randomdesign_colours_lost.png"));
  EXPECT_EQ(lit(designed[0], qRgb(255, 255, 0)), 0) << "no yellow dot on a single-colour screen";
  EXPECT_TRUE(card.at({5, 1}) == designed) << "the card's dots differ from the design screen's";
  // Kept so: the screen saved and opened again shows the same.
  File = window->ScreenDataOf(Screen)->FileName();
  DeviceName = Screen->Text();
  Close();
  Open();
  EXPECT_TRUE(Designed(0, 0) == designed);
}

// A cool word in any of the editor's eight colours shows on the design screen what the card lights of it on a
// screen of fewer colours (a blue word stays dark on a single-colour screen), also after 屏参设置 takes colours
// away; and the same after the screen is saved and opened again.
TEST_F(RandomDesigns, ACoolWordShowsTheColoursTheCardLightsOfIt) {
  const struct {
    int Colours;        // 0 single, 1 dual, 2 full colour
    int Entry;          // the editor's colour entry: 1 red, 2 lime, 3 yellow, 4 blue, 5 fuchsia, 7 white
    int ColoursAfter;   // 屏参设置 then makes it so; -1: unchanged
  } cases[] = {{0, 4, -1}, {0, 2, -1}, {1, 5, -1}, {1, 7, -1}, {1, 2, 0}, {2, 5, 1}, {2, 4, 0}};
  int n = 0;
  for (const auto& c : cases) {
    const QString name = QStringLiteral("炫彩%1").arg(++n);
    SCOPED_TRACE(QStringLiteral("%1: colours %2, entry %3, then %4").arg(name).arg(c.Colours).arg(c.Entry).arg(c.ColoursAfter).toStdString());
    ASSERT_NO_FATAL_FAILURE(NewSmallScreenWithAProgram(name, c.Colours));
    Place(Tree().Selected(), window->rztbCoolWord, QRect(0, 0, 64, 32));
    TfrmAnimateWord& editor = *window->fmAnimateWord;
    editor.Rve->SelectAll();
    editor.cbFontColor->SetItemIndex(c.Entry);
    editor.btnApplyTextClick(7);
    window->FinishCoolWordRebuilds();
    const int colours = ColoursChangedTo(c.Colours, c.ColoursAfter);
    ASSERT_FALSE(HasFailure());
    const auto card = CardPages(Send(), colours + 1);
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
    ASSERT_EQ(card.count({5, 1}), 1u);
    const std::vector<QImage> designed = Designed(0, 0);
    ASSERT_FALSE(designed.empty());
    SaveEnlarged({designed[0], card.at({5, 1})[0]}, QStringLiteral("randomdesign_coolword_colours_%1.png").arg(n));
    EXPECT_EQ(card.at({5, 1}).size(), designed.size()) << "frames";
    EXPECT_TRUE(card.at({5, 1}) == designed) << "the card's dots differ from the design screen's";
    File = window->ScreenDataOf(Screen)->FileName();
    Close();
    Open();
    EXPECT_TRUE(Designed(0, 0) == designed) << "opened again, the design screen shows other dots";
    Close();
  }
}

// Text, count-text, analog-clock, clock and countdown areas coloured on a screen of more colours keep their
// stored colour after 屏参设置 takes colours away; the design screen then lights them as the card does: the
// card lights a text's colour code only in the planes it has (green on a single-colour screen stays dark,
// yellow is red, white on a dual-colour screen is yellow), and a template's glyphs and static text in the
// colours its planes keep.
TEST_F(RandomDesigns, TextLikeAreasShowTheColoursTheCardLightsAfterTheScreenLostColours) {
  enum TKind { kText, kCount, kDial, kClock, kCountdown };
  const struct {
    TKind Kind;
    int Colours, Entry, ColoursAfter;  // screen colours before and after; the entry of the kind's colour list
  } cases[] = {{kText, 1, 1, 0},  {kText, 1, 2, 0},  {kText, 2, 6, 1},  {kCount, 1, 1, 0},     {kCount, 2, 4, 1},
               {kDial, 1, 1, 0},  {kDial, 2, 5, 1},  {kClock, 1, 1, 0}, {kClock, 2, 6, 1},     {kCountdown, 1, 2, 0},
               {kText, 1, 2, -1}};
  const auto litColours = [](const QImage& page) {
    std::set<QRgb> colours;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if ((page.pixel(x, y) & 0xFFFFFF) != 0) colours.insert(page.pixel(x, y) | 0xFF000000u);
    return colours;
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString name = QStringLiteral("文色%1").arg(++n);
    SCOPED_TRACE(QStringLiteral("%1: kind %2, colours %3, entry %4, then %5")
                     .arg(name).arg(int(c.Kind)).arg(c.Colours).arg(c.Entry).arg(c.ColoursAfter).toStdString());
    ASSERT_NO_FATAL_FAILURE(NewSmallScreenWithAProgram(name, c.Colours));
    rz::TRzToolButton* buttons[] = {window->rztbText, window->rztbCount, window->rztbVirtualClock, window->rztbClock,
                                    window->rztbDownCount};
    Place(Tree().Selected(), buttons[c.Kind], QRect(0, 0, 64, 32));
    if (c.Kind == kText) window->RzMemo2->setPlainText(QStringLiteral("颜色"));
    const auto choose = [&](rz::TColorBox* box, void (TfmMain::*changed)()) {
      ASSERT_LT(c.Entry, box->Count());
      box->SetItemIndex(c.Entry);
      (*window.*changed)();
    };
    switch (c.Kind) {
      case kText: choose(window->edtTextColor, &TfmMain::edtTextColorChange); break;
      case kCount: choose(window->cbCount_color, &TfmMain::cbCount_colorChange); break;
      case kDial: choose(window->virtuClock, &TfmMain::virtuClockChange); break;
      case kClock:
      case kCountdown: {
        TFontPanel* panel = c.Kind == kClock ? window->FontPanel1 : window->FontPanel2;
        ASSERT_LT(c.Entry, panel->FontColors()->Count());
        TFont font = panel->Font();
        font.Color = panel->FontColors()->Colors(c.Entry);
        panel->SetFont(font);
        break;
      }
    }
    const int colours = ColoursChangedTo(c.Colours, c.ColoursAfter);
    ASSERT_FALSE(HasFailure());
    const std::vector<QByteArray> frames = Send();
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
    // What the card lights of the area, as colours.
    std::set<QRgb> card;
    const int mask = (1 << (colours + 1)) - 1;
    const auto add = [&](int bits) {
      bits &= mask;
      if (bits) card.insert(qRgb(bits & 1 ? 255 : 0, bits & 2 ? 255 : 0, bits & 4 ? 255 : 0));
    };
    if (c.Kind == kText || c.Kind == kCount || c.Kind == kDial) {
      std::optional<cardside::TextItem> item;
      for (const QByteArray& f : frames)
        if (const auto read = cardside::ReadTextItem(f); read && read->ProgramID == 5 && read->Block == 1) item = read;
      ASSERT_TRUE(item);
      add(item->Color);
    } else {
      std::optional<cardside::ProgramFrame> program;
      std::vector<cardside::ItemPiece> pieces;
      for (const QByteArray& f : frames) {
        if (const auto read = cardside::ReadProgramFrame(f)) program = read;
        if (const auto piece = cardside::ReadTemplatePiece(f); piece && piece->ProgramID == 5 && piece->Block == 1)
          pieces.push_back(*piece);
      }
      ASSERT_TRUE(program && !program->Areas.empty());
      const auto content = cardside::JoinPieces(pieces);
      ASSERT_TRUE(content);
      const auto read = cardside::ReadTemplateContent(*content, program->Areas[0], colours + 1);
      ASSERT_TRUE(read);
      for (const cardside::DotPage& glyph : read->Glyphs)
        for (const uint8_t d : glyph.Dots) add(d);
      for (const uint8_t d : read->Background.Dots) add(d);
    }
    const std::vector<QImage> designed = Designed(0, 0);
    ASSERT_FALSE(designed.empty());
    std::set<QRgb> shown;
    for (const QImage& page : designed) shown.merge(litColours(page));
    SaveEnlarged({designed[0]}, QStringLiteral("randomdesign_text_colours_%1.png").arg(n));
    EXPECT_TRUE(shown == card) << "the design screen shows " << shown.size() << " colours, the card lights "
                               << card.size();
    // Its page loaded, the area still shows so.
    Tree().SetSelected(Screen->Item(0)->Item(0));
    QCoreApplication::processEvents();
    TLEDElement* element = window->DesignOf(Screen)->LEDScreen1->Element(0);
    ASSERT_TRUE(element);
    element->SetActivePageIndex(0);
    const std::set<QRgb> selected = litColours(element->ActivePage().convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(std::includes(card.begin(), card.end(), selected.begin(), selected.end()));
    Close();
  }
}

// The clock's date, weekday and time colour boxes are shut and say why: the card lights a clock in its
// font's colour alone. Part colours a screen file holds stay in it and change neither the design screen
// nor the card.
TEST_F(RandomDesigns, TheClockPartColourBoxesSayTheyChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(NewSmallScreenWithAProgram(QStringLiteral("部件色"), 2));
  Place(Tree().Selected(), window->rztbClock, QRect(0, 0, 64, 32));
  for (rz::TColorBox* box : {window->cbDate, window->cbTime, window->cbWeek}) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(box->toolTip().isEmpty());
    EXPECT_EQ(box->toolTip(), LangText(QStringLiteral("主界面元素/时钟部件颜色")));
  }
  const IFreeNode doc = window->GetElementXML(Tree().Selected());
  doc->SetAttribute(dockey::DateColor, QString::number(clYellow));
  doc->SetAttribute(dockey::TimeColor, QString::number(clLime));
  File = window->ScreenDataOf(Screen)->FileName();
  Close();
  Open();
  const IFreeNode reopened = window->ScreenDataOf(Screen)->XML()->ChildNodes(0)->ChildNodes(0);
  EXPECT_EQ(reopened->GetAttribute(dockey::DateColor), QString::number(clYellow));
  EXPECT_EQ(reopened->GetAttribute(dockey::TimeColor), QString::number(clLime));

  LED().SetScreenParam(64, 32, csMutilple, pkLow, pkHigh, st41, 0, 0, 0);
  const std::vector<QByteArray> frames = Send();
  ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
  std::optional<cardside::ProgramFrame> program;
  std::vector<cardside::ItemPiece> pieces;
  for (const QByteArray& f : frames) {
    if (const auto read = cardside::ReadProgramFrame(f)) program = read;
    if (const auto piece = cardside::ReadTemplatePiece(f)) pieces.push_back(*piece);
  }
  ASSERT_TRUE(program && !program->Areas.empty());
  const auto content = cardside::JoinPieces(pieces);
  ASSERT_TRUE(content);
  const auto read = cardside::ReadTemplateContent(*content, program->Areas[0], 3);
  ASSERT_TRUE(read);
  std::set<int> lit;
  for (const cardside::DotPage& glyph : read->Glyphs)
    for (const uint8_t d : glyph.Dots) lit.insert(d);
  for (const uint8_t d : read->Background.Dots) lit.insert(d);
  EXPECT_TRUE(lit == std::set<int>({0, 1})) << "the card lights the clock red only";
  const std::vector<QImage> designed = Designed(0, 0);
  ASSERT_EQ(designed.size(), 1u);
  for (int y = 0; y < designed[0].height(); ++y)
    for (int x = 0; x < designed[0].width(); ++x) {
      const QRgb c = designed[0].pixel(x, y) & 0xFFFFFF;
      ASSERT_TRUE(c == 0 || c == 0xFF0000) << x << "," << y << " " << std::hex << c;
    }
}

TEST_F(RandomDesigns, TheCardShowsWhatTheDesignShowsAndAReopenedScreenSendsTheSame) {
  int first = 1, count = 6;
  if (const QByteArray range = qgetenv("TAVRINO_DESIGN_SEEDS"); !range.isEmpty()) {
    const QList<QByteArray> parts = range.split(':');
    first = parts[0].toInt();
    count = parts.size() > 1 ? parts[1].toInt() : 1;
  }
  for (int seed = first; seed < first + count; ++seed) {
    Check(seed);
    if (HasFatalFailure()) return;
  }
}

// A new clock with its defaults on a 256 x 64 full-colour screen (宋体 8, date, weekday and time on three
// lines), sent: the card shows it dot for dot as the design screen does, "2026年12月16日" and "21:41:58"
// evenly (the year's digits stood off "20" and ran into 年, the hour covered the colon).
TEST_F(RandomDesigns, ANewClockStandsOnTheCardAsOnTheDesignScreen) {
  const QDateTime now(QDate(2026, 12, 16), QTime(21, 41, 58));
  SetAreaNowSource([now] { return now; });
  struct NowGuard {
    ~NowGuard() { SetAreaNowSource({}); }
  } nowGuard;
  ASSERT_TRUE(NewScreen(QStringLiteral("时钟屏"), 256, 64, 2));
  QTest::mouseClick(window->rztbClock, Qt::LeftButton);
  LED().SetScreenParam(256, 64, csMutilple, pkLow, pkHigh, st41, 0, 0, 0);
  const std::vector<QByteArray> frames = Send();
  ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
  std::optional<cardside::ProgramFrame> program;
  std::vector<cardside::ItemPiece> pieces;
  for (const QByteArray& f : frames) {
    if (const auto read = cardside::ReadProgramFrame(f)) program = read;
    if (const auto piece = cardside::ReadTemplatePiece(f)) pieces.push_back(*piece);
  }
  ASSERT_TRUE(program && program->Areas.size() == 1u);
  const auto content = cardside::JoinPieces(pieces);
  ASSERT_TRUE(content);
  const auto read = cardside::ReadTemplateContent(*content, program->Areas[0], 3);
  ASSERT_TRUE(read);
  const cardside::TemplateValues values{2026, 12, 16, 21, 41, 58, 3};
  const QImage card = DotsToImage(cardside::ComposeTemplate(*read, program->Areas[0], values));
  const std::vector<QImage> designed = Designed(0, 0);
  ASSERT_EQ(designed.size(), 1u);
  SaveEnlarged({designed[0], card}, QStringLiteral("randomdesign_new_clock.png"));
  EXPECT_TRUE(card == designed[0]) << "the card shows other dots than the design screen";
}

// A temperature area whose digits would stand past its area and the screen (a 128 x 32 single-colour
// screen, the area at 104,0 24 x 32 in Tahoma 16 with its default format, as a new user placed one): the
// send refuses it, naming the area, and sends nothing (the card was given a field beyond the screen's edge).
TEST_F(RandomDesigns, ATemplateWhoseDigitsWouldStandOutsideItsAreaIsRefusedNamingIt) {
  rz::TTreeNode* program = NewScreen(QStringLiteral("温度屏"), 128, 32, 0);
  ASSERT_TRUE(program);
  Place(program, window->rztbTempAndHumid, QRect(104, 0, 24, 32));
  const QString area = Tree().Selected()->Text();
  TFont font = window->FontPanel2->Font();
  font.Name = QStringLiteral("Tahoma");
  font.Size = 16;
  window->FontPanel2->SetFont(font);
  const IFreeNode doc = window->GetElementXML(Tree().Selected());
  ASSERT_EQ(doc->GetAttribute(dockey::Width), QStringLiteral("24"));
  ASSERT_TRUE(doc->GetAttribute(dockey::Font).startsWith(QStringLiteral("{Tahoma,16,")))
      << doc->GetAttribute(dockey::Font).toStdString() << " height " << doc->GetAttribute(dockey::Height).toStdString()
      << (Messages().empty() ? std::string() : " " + Messages().back().Text.toStdString());
  LED().SetScreenParam(128, 32, csSingle, pkLow, pkHigh, st41, 0, 0, 0);
  const std::vector<QByteArray> frames = Send();
  ASSERT_EQ(Errors().size(), 1u);
  const QString outside = LangText(QStringLiteral("提示框/模板超出分区")).section(QStringLiteral("%1"), 1);
  EXPECT_TRUE(Errors()[0].Text.contains(outside)) << Errors()[0].Text.toStdString();
  EXPECT_TRUE(Errors()[0].Text.contains(area)) << Errors()[0].Text.toStdString();
  for (const QByteArray& f : frames) EXPECT_FALSE(cardside::ReadProgramFrame(f)) << "a refused program is not sent";
}

// Clock, countdown and temperature areas of random designs, made through the pages (kind, place, font,
// size, bold and italic, one line or several, date, time and week formats in Chinese and English, the
// countdown and temperature formats): at a fixed moment the card shows what the design screen shows, dot
// for dot: the template it gets (the background with each field's glyph written at its place, as the card
// reads them). A template whose digits would stand outside its area is refused, naming the area.
// TAVRINO_TIME_DESIGN_SEEDS=first:count runs other or more designs (a longer run by hand).
TEST_F(RandomDesigns, TimeAreasOnTheCardShowWhatTheDesignShows) {
  int first = 1, count = 7;
  if (const QByteArray range = qgetenv("TAVRINO_TIME_DESIGN_SEEDS"); !range.isEmpty()) {
    const QList<QByteArray> parts = range.split(':');
    first = parts[0].toInt();
    count = parts.size() > 1 ? parts[1].toInt() : 1;
  }
  struct NowGuard {
    ~NowGuard() { SetAreaNowSource({}); }
  } nowGuard;
  int compared = 0, refused = 0, asText = 0;
  for (int seed = first; seed < first + count; ++seed) {
    CheckTimeDesign(seed, compared, refused, asText);
    if (HasFatalFailure()) return;
  }
  std::printf("time-area designs: %d, areas compared dot for dot: %d, of them with the text: %d, refused for fields "
              "outside: %d\n", count, compared, asText, refused);
  if (count >= 5) {
    EXPECT_GT(compared, refused) << "too few designs the card could show";
  }
}

}  // namespace
}  // namespace tavrino::test
