// Gallery sections of the combo boxes, push buttons, check boxes and radio buttons, each in its looks.
#include <functional>

#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/radiobutton.h"
#include "gallery.h"

namespace tavrino::gallery {

using namespace tavrino::rz;

namespace {

// The values index kLookNames, and AddLooks casts 0 to 5 to this type. A new look needs its name
// at the same place and a higher loop bound.
enum class TLook { Normal, Hot, Pressed, Focused, ReadOnly, Disabled };
constexpr const char* kLookNames[] = {"normal", "hot", "pressed", "focused", "read-only", "disabled"};

// A button shown hot, pressed or focused whatever the mouse and the keyboard do.
template <class T>
class ButtonLook : public T {
 public:
  // Hot and pressed are plain flags of the base, while focus is answered by Focused() below.
  // Read-only and disabled change nothing here: the set-up function and AddLooks apply them. The
  // base depends on T, so its fields need this->.
  explicit ButtonLook(TLook look) : FFocused(look == TLook::Focused) {
    this->FMouseOverButton = look == TLook::Hot;
    this->FShowDownVersion = look == TLook::Pressed;
  }
  bool Focused() const override { return FFocused || T::Focused(); }

 private:
  bool FFocused;
};

// A combo box with the flags of a look set by hand. Pressed is shown through the dropped-down flag
// alone, with no call that opens the list.
class ComboLook : public TRzComboBox {
 public:
  explicit ComboLook(TLook look) {
    FOverControl = look == TLook::Hot;
    FIsFocused = look == TLook::Focused;
    FDroppedDown = look == TLook::Pressed;
  }
};

// Adds one section with a control for each look. T needs a constructor taking a TLook. The set-up
// function runs before the size is pinned, so a size it chooses, such as 110 by 21 for the combo
// boxes, is the one that stays.
template <class T>
void AddLooks(Gallery& g, const QString& title, const std::function<void(T&, TLook)>& setUp) {
  g.AddSection(title);
  for (int i = 0; i < 6; ++i) {
    const auto look = TLook(i);
    auto* control = new T(look);
    setUp(*control, look);
    if (look == TLook::Disabled) control->setEnabled(false);
    control->setFixedSize(control->size());  // placed as a form places it, not stretched by the layout
    g.AddSample(QString::fromLatin1(kLookNames[i]), control);
  }
}

// Shared by check boxes and radio buttons, which take the same setters. Every sample is checked,
// so the mark is seen in each look.
template <class T>
void GlyphLooks(Gallery& g, const QString& title, bool hotTrack) {
  AddLooks<ButtonLook<T>>(g, title, [hotTrack](ButtonLook<T>& b, TLook look) {
    b.SetHotTrack(hotTrack);
    b.SetCaption(QStringLiteral("&Option"));
    b.SetChecked(true);
    b.SetReadOnly(look == TLook::ReadOnly);
  });
}

}  // namespace

// Each kind of control is added twice, so that the two variants of a look can be compared: plain
// and framed for combo boxes, without and with hot tracking for the others.
void AddButtons(Gallery& g) {
  for (bool framed : {false, true})
    AddLooks<ComboLook>(g, framed ? QStringLiteral("Combo boxes: framed, flat buttons") : QStringLiteral("Combo boxes"),
                        [framed](ComboLook& c, TLook look) {
                          c.resize(110, 21);
                          c.SetStyle(csDropDownList);
                          for (const char* item : {"Apple", "Banana", "Blueberry"}) c.Add(QString::fromLatin1(item));
                          // The items go in before the index is set; index 1 selects "Banana".
                          c.SetItemIndex(1);
                          c.SetFrameVisible(framed);
                          c.SetFlatButtons(framed);
                          c.SetReadOnly(look == TLook::ReadOnly);
                        });
  for (bool hotTrack : {false, true})
    AddLooks<ButtonLook<TRzButton>>(
        g, hotTrack ? QStringLiteral("Push buttons: hot track (read-only: latched down)")
                    : QStringLiteral("Push buttons (read-only: latched down)"),
        [hotTrack](ButtonLook<TRzButton>& b, TLook look) {
          b.SetHotTrack(hotTrack);
          b.SetCaption(QStringLiteral("&Send"));
          // In place of a read-only state this look shows the button held down in group 1, as the
          // section title tells.
          if (look == TLook::ReadOnly) {
            b.SetGroupIndex(1);
            b.SetDown(true);
          }
        });
  GlyphLooks<TRzCheckBox>(g, QStringLiteral("Check boxes"), false);
  GlyphLooks<TRzCheckBox>(g, QStringLiteral("Check boxes: hot track"), true);
  GlyphLooks<TRzRadioButton>(g, QStringLiteral("Radio buttons"), false);
  GlyphLooks<TRzRadioButton>(g, QStringLiteral("Radio buttons: hot track"), true);
}

}  // namespace tavrino::gallery
