// Gallery sections of the bit buttons, labels, status bars, track bars and size panels.
#include <QPainter>

#include "controls/composite/statusbar.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/trackbar.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/label.h"
#include "controls/widgets/sizepanel.h"
#include "gallery.h"
#include "platform/graphics/canvas.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

// Pins the size the control has at this moment. Call it last, after resize, caption and kind, or a
// later change of size is held back by the fixed one.
template <class T>
T* Fixed(T* control) {
  control->setFixedSize(control->size());  // placed as a form places it, not stretched by the layout
  return control;
}

}  // namespace

void AddStatusAndSliders(Gallery& g) {
  g.AddSection(QStringLiteral("Bit buttons: stock kinds, layouts, disabled"));
  for (TBitBtnKind kind : {bkOK, bkCancel, bkYes, bkNo, bkHelp, bkRetry}) {
    auto* b = new TRzBitBtn;
    b->SetKind(kind);
    // Takes the accelerator mark out of the button's own caption to get the sample's: "&Yes" would
    // become "Yes".
    g.AddSample(KindCaption(kind).remove(QLatin1Char('&')), Fixed(b));
  }
  for (TButtonLayout layout : {blGlyphTop, blGlyphRight}) {
    auto* b = new TRzBitBtn;
    // Taller than a usual button, to leave room for the glyph above the text.
    b->resize(75, 45);
    b->SetKind(bkAll);
    b->SetLayout(layout);
    g.AddSample(layout == blGlyphTop ? QStringLiteral("glyph top") : QStringLiteral("glyph right"), Fixed(b));
  }
  auto* off = new TRzBitBtn;
  off->SetKind(bkAbort);
  off->setEnabled(false);
  g.AddSample(QStringLiteral("disabled"), Fixed(off));

  g.AddSection(QStringLiteral("Labels: raised, recessed, shadow, turned, framed, curved, disabled"));
  // The caption of each label names its look, so the samples are added without a caption of their
  // own. SetUp is a plain function pointer, so the lambdas must not capture anything.
  const struct {
    const char* Caption;
    void (*SetUp)(TRzLabel&);
  } labels[] = {
      {"Raised", [](TRzLabel& l) { l.SetTextStyle(tsRaised); }},
      {"Recessed", [](TRzLabel& l) { l.SetTextStyle(tsRecessed); }},
      {"Shadow", [](TRzLabel& l) { l.SetTextStyle(tsShadow); }},
      {"Turned 30", [](TRzLabel& l) { l.SetAngle(30); }},
      {"Framed",
       [](TRzLabel& l) {
         l.SetTextMargin(2);
         l.SetBorderOuter(fsFlat);
         l.SetBorderInner(fsLowered);
         l.SetBorderWidth(2);
       }},
      {"Along an arc",
       [](TRzLabel& l) {
         // Over the top of the arc around the bottom centre: the first letter 60 degrees left of the top.
         l.SetAutoSize(false);
         // Has to follow SetAutoSize(false), as an automatic size would follow the text and not
         // leave the room the arc needs.
         l.resize(120, 64);
         l.SetRotation(roCurve);
         l.SetCenterPoint(cpLowerCenter);
         l.SetAngle(60);
       }},
      {"Disabled", [](TRzLabel& l) { l.setEnabled(false); }},
  };
  for (const auto& look : labels) {
    auto* l = new TRzLabel;
    l->SetCaption(QString::fromLatin1(look.Caption));
    // Runs after the caption is set and before Fixed, so a look can still change the label's size.
    look.SetUp(*l);
    g.AddSample(QString(), Fixed(l));
  }

  g.AddSection(QStringLiteral("Status bars: classic with panes, gradient, simple"));
  // The three bars are built alike with the same panes: 0 stays as constructed, 1 adds the
  // gradient and 2 the simple text.
  for (int style = 0; style < 3; ++style) {
    auto* host = new QWidget;
    host->resize(300, 19);
    auto* bar = new TRzStatusBar(host);
    bar->setGeometry(0, 0, 300, 19);
    if (style == 1) {
      bar->SetVisualStyle(vsGradient);
      // The custom style makes the bar use the start and stop colours set next.
      bar->SetGradientColorStyle(gcsCustom);
      bar->SetGradientColorStart(clBtnFace);
      bar->SetGradientColorStop(clWhite);
    }
    int left = 0;
    for (const char* caption : {"Connected", "COM3", "V2.1"}) {
      auto* pane = new TRzStatusPane(bar);
      pane->move(left, 0);  // the panes line up in the order of their places
      // The step only has to keep the left edges rising, 0, 100 and 200; the panes size themselves
      // to their captions.
      left += 100;
      SetChildAlign(pane, alLeft);
      pane->SetAutoSize(true);
      pane->SetCaption(QString::fromLatin1(caption));
    }
    if (style == 2) {
      bar->SetSimpleCaption(QStringLiteral("Ready"));
      // The simple bar still holds its three panes; the simple caption is shown in their stead
      // while this is on.
      bar->SetSimpleStatus(true);
    }
    g.AddSample(style == 0 ? QStringLiteral("classic") : style == 1 ? QStringLiteral("gradient") : QStringLiteral("simple"),
                Fixed(host));
  }

  g.AddSection(QStringLiteral("Track bars: pointer, box, mixer, flat, XP styles, disabled, upright, custom thumb, drawn by events"));
  const TThumbStyle styles[] = {tsPointer, tsBox, tsMixer, tsFlat, tsXPPointer, tsXPBox};
  const char* const kThumbNames[] = {"pointer", "box", "mixer", "flat", "XP pointer", "XP box"};
  // The two arrays above run in parallel, so a new style needs an entry at the same place in both
  // and a higher limit here. The positions run from 3 to 8, so each thumb stands elsewhere.
  for (int i = 0; i < 6; ++i) {
    auto* t = new TRzTrackBar;
    t->resize(150, 35);
    t->SetThumbStyle(styles[i]);
    t->SetPosition(3 + i);
    g.AddSample(QString::fromLatin1(kThumbNames[i]), Fixed(t));
  }
  auto* disabled = new TRzTrackBar;
  disabled->resize(150, 35);
  disabled->SetPosition(4);
  disabled->setEnabled(false);
  g.AddSample(QStringLiteral("disabled"), Fixed(disabled));
  auto* upright = new TRzTrackBar;
  // Nothing but the size, taller than wide, asks for the upright form.
  upright->resize(35, 100);
  upright->SetPosition(7);
  g.AddSample(QStringLiteral("upright"), Fixed(upright));

  // A thumb of the application's own: picture, mask and disabled picture side by side.
  QImage strip(3 * 11, 18, QImage::Format_RGB32);
  strip.fill(Qt::black);
  {
    // The enclosing block ends the painter before the strip is handed to SetCustomThumb.
    QPainter p(&strip);
    // Only the middle cell, the mask, has a white ground. There the thumb's shape is black, while
    // in the two pictures the ground around the shape is black.
    p.fillRect(11, 0, 11, 18, Qt::white);
    // The shape fills a cell of 11 x 18: straight sides down to row 12, then a point at (5, 17),
    // midway between 0 and 10.
    const QPolygon shape({QPoint(0, 0), QPoint(10, 0), QPoint(10, 12), QPoint(5, 17), QPoint(0, 12)});
    for (int frame = 0; frame < 3; ++frame) {
      p.setPen(Qt::NoPen);
      p.setBrush(frame == 0 ? QColor(200, 40, 40) : frame == 1 ? QColor(Qt::black) : QColor(150, 150, 150));
      p.drawPolygon(shape.translated(frame * 11, 0));
    }
  }
  auto* custom = new TRzTrackBar;
  custom->resize(150, 35);
  custom->SetCustomThumb(strip);
  custom->SetPosition(6);
  g.AddSample(QStringLiteral("custom thumb"), Fixed(custom));
  auto* drawn = new TRzTrackBar;
  drawn->resize(150, 35);
  drawn->SetThumbStyle(tsBox);
  // Leaves the ticks to the OnDrawTick handler below.
  drawn->SetTickStyle(tkOwnerDraw);
  drawn->SetPosition(4);
  drawn->OnDrawTrack = [](TRzTrackBar* bar, TCanvas& canvas, const TRect& bounds) {
    // A track that fills up to the thumb.
    const int split = bar->ThumbRect().center().x();
    // Both parts meet at split, as Right and Bottom lie just outside the bounds. With Left 10,
    // Right 140 and split 60 the parts are 50 and 80 wide, without gap or overlap.
    canvas.FillRect(QRect(bounds.Left, bounds.Top, split - bounds.Left, bounds.Bottom - bounds.Top), 0x00C08040);
    canvas.FillRect(QRect(split, bounds.Top, bounds.Right - split, bounds.Bottom - bounds.Top), clBtnFace);
  };
  drawn->OnDrawTick = [](TRzTrackBar*, TCanvas& canvas, QPoint location, int index) {
    // Each tick is three pixels wide, centred on its location, and starts three pixels below it.
    // Indexes 0, 5, 10 and so on give the long ticks of 7 pixels, the others are 4 high.
    canvas.FillRect(QRect(location.x() - 1, location.y() + 3, 3, index % 5 == 0 ? 7 : 4), 0x00804020);
  };
  g.AddSample(QStringLiteral("drawn track and ticks"), Fixed(drawn));

  g.AddSection(QStringLiteral("Size panels: standard, groove, bump with hot spot, group bar"));
  const TSplitterStyle bars[] = {ssStandard, ssGroove, ssBump, ssGroupBar};
  for (int i = 0; i < 4; ++i) {
    auto* host = new QWidget;
    host->resize(120, 70);
    auto* p = new TRzSizePanel(host);
    // The panel takes 90 of the host's 120 pixels, so there is room beside it to drag it wider.
    p->setGeometry(0, 0, 90, 70);
    p->SetSizeBarStyle(bars[i]);
    // Only the bump style, at index 2, shows the hot spot, as the section title says.
    p->SetHotSpotVisible(i == 2);
    p->SetColor(0x00F0E8E0);
    g.AddSample(QString(), Fixed(host));
  }
}

}  // namespace tavrino::gallery
