/*
 * Gives the items' integer and string properties a lookup by name, so that a caller can read or
 * write one without knowing the item's class. The constructor fills two lists, one for integers
 * and one for strings, with entries that pair a name and a class with a getter and a setter. The
 * four access methods share one search, which picks the entry by name and by whether the object
 * fits its class, and then run that entry's getter or setter on the object found. The setters
 * registered here just assign the field, so undo records and reformatting are left to the caller.
 */
#include "richtext/edit/rvitemprops.h"

#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv {

// The table is built on the first call, and C++ runs that initialisation once even if several
// threads arrive together.
TRVItemPropertyTable& TRVItemPropertyTable::Instance() {
  static TRVItemPropertyTable table;
  return table;
}

TRVItemPropertyTable::TRVItemPropertyTable() {
  // Derived classes first: the first entry that fits an object wins.
  using G = TRVGraphicItemInfo;
  RegisterInt<G>("ImageWidth", [](const G& i) { return i.ImageWidth; }, [](G& i, int v) { i.ImageWidth = v; });
  RegisterInt<G>("ImageHeight", [](const G& i) { return i.ImageHeight; }, [](G& i, int v) { i.ImageHeight = v; });
  RegisterInt<G>("Interval", [](const G& i) { return i.Interval; }, [](G& i, int v) { i.Interval = v; });
  // Flags travel as integers: any nonzero value sets the flag, so writing 5 reads back as 1.
  RegisterInt<G>("NoHTMLImageSize", [](const G& i) { return int(i.NoHTMLImageSize); },
                 [](G& i, int v) { i.NoHTMLImageSize = v != 0; });
  RegisterStr<G>("Alt", [](const G& i) { return i.Alt; }, [](G& i, const QString& v) { i.Alt = v; });
  RegisterStr<G>("ImageFileName", [](const G& i) { return i.ImageFileName; },
                 [](G& i, const QString& v) { i.ImageFileName = v; });
  using H = TRVHotspotItemInfo;
  RegisterInt<H>("HotImageIndex", [](const H& i) { return i.HotImageIndex; },
                 [](H& i, int v) { i.HotImageIndex = v; });
  using B = TRVBulletItemInfo;
  RegisterInt<B>("ImageIndex", [](const B& i) { return i.ImageIndex; }, [](B& i, int v) { i.ImageIndex = v; });
  // Same name as the graphic entry above: the search goes past that one when the object is not a
  // graphic item.
  RegisterInt<B>("NoHTMLImageSize", [](const B& i) { return int(i.NoHTMLImageSize); },
                 [](B& i, int v) { i.NoHTMLImageSize = v != 0; });
  RegisterStr<B>("Alt", [](const B& i) { return i.Alt; }, [](B& i, const QString& v) { i.Alt = v; });
  using R = TRVRectItemInfo;
  // The number is cast to the enum with no range check, so the caller must pass a valid value.
  RegisterInt<R>("VAlign", [](const R& i) { return int(i.VAlign); }, [](R& i, int v) { i.VAlign = TRVVAlign(v); });
  RegisterInt<R>("VShift", [](const R& i) { return i.VShift; }, [](R& i, int v) { i.VShift = v; });
  RegisterInt<R>("VShiftAbs", [](const R& i) { return int(i.VShiftAbs); }, [](R& i, int v) { i.VShiftAbs = v != 0; });
  RegisterInt<R>("Spacing", [](const R& i) { return i.Spacing; }, [](R& i, int v) { i.Spacing = v; });
  RegisterInt<R>("BorderWidth", [](const R& i) { return i.BorderWidth; }, [](R& i, int v) { i.BorderWidth = v; });
  RegisterInt<R>("OuterHSpacing", [](const R& i) { return i.OuterHSpacing; },
                 [](R& i, int v) { i.OuterHSpacing = v; });
  RegisterInt<R>("OuterVSpacing", [](const R& i) { return i.OuterVSpacing; },
                 [](R& i, int v) { i.OuterVSpacing = v; });
  RegisterInt<R>("BackgroundColor", [](const R& i) { return int(i.BackgroundColor); },
                 [](R& i, int v) { i.BackgroundColor = TColor(v); });
  RegisterInt<R>("BorderColor", [](const R& i) { return int(i.BorderColor); },
                 [](R& i, int v) { i.BorderColor = TColor(v); });
  using K = TRVBreakItemInfo;
  RegisterInt<K>("LineWidth", [](const K& i) { return i.LineWidth; }, [](K& i, int v) { i.LineWidth = v; });
  RegisterInt<K>("Style", [](const K& i) { return int(i.Style); }, [](K& i, int v) { i.Style = TRVBreakStyle(v); });
  RegisterInt<K>("Color", [](const K& i) { return int(i.Color); }, [](K& i, int v) { i.Color = TColor(v); });
  using N = TRVNonTextItemInfo;
  RegisterInt<N>("DeleteProtect", [](const N& i) { return int(i.DeleteProtect); },
                 [](N& i, int v) { i.DeleteProtect = v != 0; });
  RegisterInt<N>("Hidden", [](const N& i) { return int(i.Hidden); }, [](N& i, int v) { i.Hidden = v != 0; });
  using I = TCustomRVItemInfo;
  // Registered for the base class, so it comes last and serves every kind of item.
  RegisterStr<I>("Hint", [](const I& i) { return i.Hint; }, [](I& i, const QString& v) { i.Hint = v; });
}

// Names match without regard to case. A matching name is not enough: when Cast gives null the loop
// goes on, so "alt" on a bullet passes the graphic entry and stops at the bullet's own. The object
// handed back is an untyped pointer made by that entry's Cast, so use it only with the entry
// returned. That entry lies inside the list, and its address holds only until the list grows.
template <class E>
const E* TRVItemPropertyTable::Find(const std::vector<E>& list, TCustomRVItemInfo* item, TRVSubObject* subObject,
                                    const QString& name, void*& object) {
  for (const E& e : list) {
    if (e.Name.compare(name, Qt::CaseInsensitive) != 0) continue;
    if (void* o = e.Cast(item, subObject)) {
      object = o;
      return &e;
    }
  }
  return nullptr;
}

// Returns false and leaves value untouched when no integer entry fits; a string property such as
// "Alt" is not found here.
bool TRVItemPropertyTable::GetInt(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name,
                                  int& value) const {
  void* o = nullptr;
  const TIntEntry* e = Find(FInts, item, subObject, name, o);
  if (e) value = e->Get(o);
  return e != nullptr;
}

// True means that a fitting entry was found and its setter run, even if the value was the same as
// before.
bool TRVItemPropertyTable::SetInt(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name,
                                  int value) const {
  void* o = nullptr;
  const TIntEntry* e = Find(FInts, item, subObject, name, o);
  if (e) e->Set(o, value);
  return e != nullptr;
}

// Searches the string list only, so an integer property is not converted to text but reported as
// not found.
bool TRVItemPropertyTable::GetStr(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name,
                                  QString& value) const {
  void* o = nullptr;
  const TStrEntry* e = Find(FStrs, item, subObject, name, o);
  if (e) value = e->Get(o);
  return e != nullptr;
}

bool TRVItemPropertyTable::SetStr(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name,
                                  const QString& value) const {
  void* o = nullptr;
  const TStrEntry* e = Find(FStrs, item, subObject, name, o);
  if (e) e->Set(o, value);
  return e != nullptr;
}

}  // namespace tavrino::rv
