/*
 * Holds the area effect that shows pages without movement, and the two registries that make effect
 * objects by number. Each registry is built on first use with effect -1 at the front, so that
 * effect also answers for unknown numbers. An area then drives its object: init selects the first
 * page, a tick moves on and makes the dots, and drawing only copies them.
 */
#include "ledscreen/screen/effectregistry.h"

#include <algorithm>

#include "ledscreen/screen/animateclass.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/base/ledscreenerror.h"

namespace tavrino {

void TAnimateNone::OnInitAnimateData(TLEDElement* Element) {
  Element->SetActivePageIndex(0);
  // In preview the page is cut but not drawn as dots: without this, preview would open on whatever page
  // the design showed, under the index of the first.
  if (Element->IsPreview()) Element->SendToMartrix(Element->ActivePage());
}

// Wraps after the last page: with 3 pages the index runs 0, 1, 2, 0. The page is sent here because
// SetActivePageIndex makes no dots in preview.
void TAnimateNone::OnAnimateExecute(TLEDElement* Element) {
  const int next = Element->ActivePageIndex() + 1;
  Element->SetActivePageIndex(next > Element->PageCount() - 1 ? 0 : next);
  Element->SendToMartrix(Element->ActivePage());
}

void TAnimateNone::OnDrawExecute(TLEDElement* Element) { Element->DrawMatrix(0, 0); }

void TAnimateNone::SetActivePage(TLEDElement* AElement, int AIndex) {
  AElement->SetActivePageIndex(AIndex < AElement->PageCount() ? AIndex : 0);
  if (AElement->IsPreview()) AElement->SendToMartrix(AElement->ActivePage());
}

void TAnimateNone::ContentChanged(TLEDElement* Element) { Element->SendToMartrix(Element->ActivePage()); }

void TAnimateMgr::AddIntf(int ANO, TAnimateClassObj AIntfClass) {
  FList.emplace_back(QString::number(ANO), TAMClassData{AIntfClass});
}

bool TAnimateMgr::HasExists(int ANO) const {
  const QString key = QString::number(ANO);
  return std::any_of(FList.begin(), FList.end(), [&](const auto& e) { return e.first == key; });
}

TAnimateIntfPtr TAnimateMgr::GetIntfByNO(int ANO) const {
  if (FList.empty()) return nullptr;
  const QString key = QString::number(ANO);
  // A miss falls back on the front entry, so the order of registration matters.
  auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& e) { return e.first == key; });
  const TAMClassData& data = it == FList.end() ? FList.front().second : it->second;
  return data.AnimateClass ? data.AnimateClass() : nullptr;
}

void TAnimateMgr::Register(int ANO, TAnimateClassObj AClass) {
  if (HasExists(ANO))
    throw ELEDScreenError(QStringLiteral("动画方式 NO.") + QString::number(ANO) + QStringLiteral(" 已经在系统中注册"));
  AddIntf(ANO, AClass);
}

TAnimateMgr& ElementAnimations() {
  static TAnimateMgr* mgr = [] {
    auto* m = new TAnimateMgr;  // lives as long as the program, as effects may be looked up at exit
    m->AddIntf(-1, AnimateClassOf<TAnimateNone>());
    // The registry is passed in because calling ElementAnimations() from here would enter its
    // static again while that is still being initialised.
    RegisterEntryAnimations(*m);
    return m;
  }();
  return *mgr;
}

TAnimateMgr& BackgroundAnimations() {
  static TAnimateMgr* mgr = [] {
    auto* m = new TAnimateMgr;
    m->AddIntf(-1, AnimateClassOf<TBgAnimateNone>());
    return m;
  }();
  return *mgr;
}

void RegisterAnimation(int ANO, TAnimateClassObj AClass) { ElementAnimations().Register(ANO, AClass); }
void RegisterBgAnimation(int ANO, TAnimateClassObj AClass) { BackgroundAnimations().Register(ANO, AClass); }

TAnimateIntfPtr GetElementAnimation(int ANO) { return ElementAnimations().GetIntfByNO(ANO); }
TAnimateIntfPtr GetBgAnimation(int ANO) { return BackgroundAnimations().GetIntfByNO(ANO); }

uint32_t AnimateSpeedToInterval(int ALevel) {
  // Clamping keeps the index inside the table: level 0 gives 350, level 20 gives 1.
  const int level = std::clamp(ALevel, 1, int(kAnimateSpeedIntervals.size()));
  return kAnimateSpeedIntervals[level - 1];
}

int IntervalToAnimateSpeed(uint32_t AInterval) {
  // Level 16 needs no test: its interval 1 and values outside the table, such as 90, both end at
  // the return below.
  for (int level = 1; level <= 15; ++level)
    if (kAnimateSpeedIntervals[level - 1] == AInterval) return level;
  return 16;
}

}  // namespace tavrino
