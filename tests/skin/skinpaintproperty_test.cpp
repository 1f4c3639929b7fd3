// Every skinned control, in every resize mode of its record and through every change of its skin data
// (set, replaced, emptied, set to nil, cleared, freed, a record of another class): its own painting covers the whole
// control, equals what PaintskinTo draws where the class has it, its window is shaped by the current mask
// only, and its size stays usable. A panel's children lie in the client rectangle of the skin it shows, and
// a rolled-up panel without a skin is the skinless band's height, whichever way the skin went.
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "controls/base/childalign.h"
#include "skin/base/skinpaint.h"
#include "skin/controls/skinpanel.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"
#include "skinfixtures.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

constexpr QRgb Untouched = 0xFFFF00FF;  // a magenta no face uses: a pixel the painting left alone

// The resize modes of a 40 x 30 skin rectangle; the composed face is mode 1 on a control that forces
// its background.
struct TModeGeometry {
  const char* Name;
  TRect SkinRect;
  TPoint LT, RT, LB, RB;
};
const TModeGeometry Modes[] = {
    {"mode -1", {0, 0, 0, 30}, {}, {}, {}, {}},
    {"mode 0", {0, 0, 40, 30}, {}, {}, {}, {}},
    {"mode 1", {0, 0, 40, 30}, {8, 8}, {32, 8}, {8, 22}, {32, 22}},
    {"mode 2", {0, 0, 40, 30}, {8, 0}, {32, 0}, {}, {}},
    {"mode 3", {0, 0, 40, 30}, {0, 8}, {}, {0, 22}, {}},
};

// The control kinds: how to make one on a form, the record class its skin gives, whether it forces its
// background and whether it has a window to shape.
struct TKind {
  const char* Name;
  QString RecordName;
  std::function<TbsSkinnedWidget*(QWidget*)> Make;
  std::function<TbsDataSkinCustomControl&(TbsSkinData&, const QString&)> Record;
};

template <class R>
std::function<TbsDataSkinCustomControl&(TbsSkinData&, const QString&)> RecordOf() {
  return [](TbsSkinData& D, const QString& Name) -> TbsDataSkinCustomControl& { return test::AddRecord<R>(D, Name); };
}

std::vector<TKind> Kinds() {
  auto custom = [](bool forced) {
    return [forced](QWidget* F) {
      auto* c = new TbsSkinCustomControl(F);
      c->FForceBackground = forced;
      c->SetSkinDataName(QStringLiteral("custom"));
      return c;
    };
  };
  return {
      {"windowed custom control", "custom", custom(false), RecordOf<TbsDataSkinCustomControl>()},
      {"windowed custom control, forced background", "custom", custom(true), RecordOf<TbsDataSkinCustomControl>()},
      {"graphic custom control", "custom",
       [](QWidget* F) {
         auto* c = new TbsGraphicSkinCustomControl(F);
         c->SetSkinDataName(QStringLiteral("custom"));
         return c;
       },
       RecordOf<TbsDataSkinCustomControl>()},
      {"panel", "panel", [](QWidget* F) { return new TbsSkinPanel(F); }, RecordOf<TbsDataSkinPanelControl>()},
      {"panel, no forced background", "panel",
       [](QWidget* F) {
         auto* p = new TbsSkinPanel(F);
         p->FForceBackground = false;
         return p;
       },
       RecordOf<TbsDataSkinPanelControl>()},
      {"panel with a caption", "panel",
       [](QWidget* F) {
         auto* p = new TbsSkinPanel(F);
         p->SetCaption(QStringLiteral("Ab"));
         p->SetCaptionMode(true);
         return p;
       },
       RecordOf<TbsDataSkinPanelControl>()},
      {"transparent panel with a caption", "panel",
       [](QWidget* F) {
         auto* p = new TbsSkinPanel(F);
         p->SetCaption(QStringLiteral("Ab"));
         p->SetCaptionMode(true);
         p->SetTransparentMode(true);
         return p;
       },
       RecordOf<TbsDataSkinPanelControl>()},
      {"rolled-up panel with a caption", "panel",
       [](QWidget* F) {
         auto* p = new TbsSkinPanel(F);
         p->SetCaption(QStringLiteral("Ab"));
         p->SetCaptionMode(true);
         p->SetRollUpMode(true);
         return p;
       },
       RecordOf<TbsDataSkinPanelControl>()},
      {"transparent panel", "panel",
       [](QWidget* F) {
         auto* p = new TbsSkinPanel(F);
         p->SetTransparentMode(true);
         return p;
       },
       RecordOf<TbsDataSkinPanelControl>()},
      {"tool bar", "toolpanel", [](QWidget* F) { return new TbsSkinToolBar(F); }, RecordOf<TbsDataSkinPanelControl>()},
      {"speed button", "toolbutton", [](QWidget* F) { return new TbsSkinSpeedButton(F); },
       RecordOf<TbsDataSkinButtonControl>()},
  };
}

// How the record fills its face: tiled or stretched, and for panels a background picture.
struct TFill {
  const char* Name;
  bool Stretch;
  TbsStretchType Type;
  bool Background;
};
const TFill Fills[] = {
    {"tiled", false, bsstFull, false},
    {"stretched", true, bsstFull, false},
    {"stretched across", true, bsstHorz, false},
    {"stretched down", true, bsstVert, false},
    {"background picture", false, bsstFull, true},
};

// A skin of one record for Kind in Mode: picture 0 a colour ramp of its own (Shade tells two skins
// apart), picture 1 a mask that cuts the corners when Masked, picture 2 a panel's background.
std::unique_ptr<TbsSkinData> MakeSkin(const TKind& Kind, const TModeGeometry& Mode, const TFill& Fill, int Shade,
                                      bool Masked) {
  QImage picture(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgb(x * 6, y * 8, Shade));
  auto data = test::MemorySkin(picture);
  QImage mask(40, 30, QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter(&mask).fillRect(3, 2, 34, 26, Qt::black);
  data->FActivePictures.push_back(mask);
  QImage background(10, 10, QImage::Format_RGB32);
  background.fill(qRgb(250, 200, Shade));
  QPainter(&background).fillRect(0, 0, 5, 5, qRgb(20, 90, Shade));
  data->FActivePictures.push_back(background);
  TbsDataSkinCustomControl& r = Kind.Record(*data, Kind.RecordName);
  r.StretchEffect = Fill.Stretch;
  r.StretchType = Fill.Type;
  r.PictureIndex = 0;
  r.MaskPictureIndex = Masked ? 1 : -1;
  r.SkinRect = Mode.SkinRect;
  r.LTPoint = Mode.LT;
  r.RTPoint = Mode.RT;
  r.LBPoint = Mode.LB;
  r.RBPoint = Mode.RB;
  r.ClRect = {8, 8, 32, 22};
  if (auto* panel = dynamic_cast<TbsDataSkinPanelControl*>(&r)) {
    panel->CaptionRect = {8, 0, 32, 8};
    if (Fill.Background) panel->BGPictureIndex = 2;
  }
  return data;
}

// The control's own painting over a picture of Untouched (the mask does not clip it).
QImage OwnPainting(QWidget* W) {
  QImage image(W->size(), QImage::Format_RGB32);
  image.fill(Untouched);
  W->render(&image, {}, {}, QWidget::IgnoreMask);
  return image;
}

QImage PaintedTo(TbsSkinPanel* P) {
  QImage image(P->size(), QImage::Format_RGB32);
  image.fill(Untouched);
  QPainter painter(&image);
  P->PaintskinTo(painter, 0, 0);
  return image;
}

int UntouchedPixels(const QImage& Image) {
  int n = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) n += Image.pixel(x, y) == Untouched;
  return n;
}

TEST(SkinPaintProperty, EveryControlPaintsWholeShapedAndUsableThroughEverySkinChange) {
  QImage sheet(10 * 70, static_cast<int>(std::size(Modes)) * 50, QImage::Format_RGB32);
  sheet.fill(Qt::darkGray);
  QPainter sheetPainter(&sheet);
  const std::vector<TKind> kinds = Kinds();
  for (size_t k = 0; k < kinds.size(); ++k) {
    const TKind& kind = kinds[k];
    for (size_t v = 0; v < std::size(Modes) * std::size(Fills); ++v) {
      const size_t m = v % std::size(Modes);
      const TModeGeometry& mode = Modes[m];
      const TFill& fill = Fills[v / std::size(Modes)];
      if (mode.SkinRect.Right == 0 && &fill != &Fills[0]) continue;  // without a face nothing fills it
      QWidget form;
      form.resize(200, 150);
      TbsSkinnedWidget* control = kind.Make(&form);
      control->SetBounds(10, 10, 60, 40);
      auto* face = dynamic_cast<TbsSkinFace*>(control);
      auto* windowed = dynamic_cast<TbsSkinCustomControl*>(control);
      auto* panel = dynamic_cast<TbsSkinPanel*>(control);
      ASSERT_TRUE(face);
      // A child filling the panel's client rectangle; a panel in roll-up mode starts rolled up.
      QWidget* child = nullptr;
      if (panel) {
        child = new QWidget(panel);
        rz::SetChildAlign(child, rz::alClient);
        child->show();
        if (panel->RollUpMode()) panel->SetRollUpState(true);
      }

      std::unique_ptr<TbsSkinData> first = MakeSkin(kind, mode, fill, 200, true);
      std::unique_ptr<TbsSkinData> second = MakeSkin(kind, mode, fill, 40, false);
      auto other = test::MemorySkin(QImage(40, 30, QImage::Format_RGB32));
      test::AddRecord<TbsDataSkinControl>(*other, kind.RecordName).PictureIndex = 0;

      // Each step leaves the skin the control should show: its mask when it has one.
      // Empty set by hand comes with no notice (the skin data's own changes send theirs): only the paint
      // follows it, and the layout waits for the next notice.
      struct TStep {
        const char* Name;
        std::function<void()> Run;
        bool Skinned, Masked, Noticed = true;
      } steps[] = {
          {"set", [&] { control->SetSkinData(first.get()); }, true, true},
          {"replaced", [&] { control->SetSkinData(second.get()); }, true, false},
          {"replaced back", [&] { control->SetSkinData(first.get()); }, true, true},
          {"emptied", [&] { first->Empty = true; }, false, false, false},
          {"loaded again", [&] {
             first->Empty = false;
             control->SetSkinData(first.get());
           }, true, true},
          {"set to nil", [&] { control->SetSkinData(nullptr); }, false, false},
          {"set once more", [&] { control->SetSkinData(first.get()); }, true, true},
          {"cleared", [&] { first->ClearSkin(); }, false, false},
          {"set after clearing", [&] {
             first = MakeSkin(kind, mode, fill, 200, true);
             control->SetSkinData(first.get());
           }, true, true},
          {"freed", [&] { first.reset(); }, false, false},
          {"a record of another class", [&] { control->SetSkinData(other.get()); }, false, false},
      };
      for (const TStep& step : steps) {
        const QSize before = control->size();
        step.Run();
        const std::string where = std::string(kind.Name) + ", " + mode.Name + ", " + fill.Name + ", " + step.Name;
        const QImage own = OwnPainting(control);  // the next paint also takes an emptied skin
        EXPECT_EQ(control->FIndex != -1, step.Skinned) << where;
        EXPECT_EQ(UntouchedPixels(own), 0) << where << ": the painting leaves pixels as they were";
        if (panel && !panel->TransparentMode()) {
          EXPECT_EQ(PaintedTo(panel), own) << where << ": PaintskinTo draws another face";
        }

        EXPECT_GT(control->width(), 0) << where;
        EXPECT_GT(control->height(), 0) << where;
        const bool rolledUp = panel && panel->RollUpState();
        if (panel && !rolledUp && step.Noticed) {
          EXPECT_EQ(child->geometry(), panel->GetSkinClientRect().ToQRect())
              << where << ": the children keep another skin's client rectangle";
        }
        if (rolledUp && !step.Skinned && step.Noticed) {
          EXPECT_EQ(control->height(), panel->DefaultCaptionHeight() + 1)
              << where << ": a rolled-up panel keeps another skin's band height";
        } else if (!step.Skinned && !rolledUp) {
          EXPECT_EQ(control->size(), before) << where << ": a lost skin resizes nothing";
        } else if (face->ResizeMode == 0) {
          EXPECT_EQ(control->size(), QSize(40, 30)) << where << ": mode 0 takes the picture's size";
        }

        if (std::string(step.Name) == "set" && v < std::size(Modes))
          sheetPainter.drawImage(static_cast<int>(k) * 70 + 2, static_cast<int>(m) * 50 + 2, own);
        if (!windowed) continue;
        // A band no taller than the skin's top and bottom corners (a rolled-up panel) has no client part and no
        // shape to cut.
        const bool shorterThanCorners = (face->ResizeMode == 1 || face->ResizeMode == 3) &&
                                        control->height() <= mode.LT.Y + (mode.SkinRect.Bottom - mode.LB.Y);
        const bool shaped = step.Skinned && step.Masked && face->ResizeMode != -1 && !shorterThanCorners;
        EXPECT_EQ(windowed->WindowRegion().has_value(), shaped) << where;
        EXPECT_EQ(control->mask().isEmpty(), !shaped) << where << ": the window is cut by a mask it no longer has";
        if (shaped) {
          EXPECT_EQ(control->mask(), *windowed->WindowRegion()) << where;
          if (face->ResizeMode == 0) {
            EXPECT_EQ(control->mask().boundingRect(), QRect(3, 2, 34, 26)) << where;
          }
        }
      }
    }
  }
  sheetPainter.end();
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("skin-faces-by-mode.png"))));
}

}  // namespace
}  // namespace tavrino::skin
