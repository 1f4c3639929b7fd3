#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavrino {

class TLEDElement;

// An entry effect (or background effect) object; every area holds its own, made by number from a
// registry.
class IAnimateIntf {
 public:
  virtual ~IAnimateIntf() = default;
  virtual void OnInitAnimateData(TLEDElement* Element) = 0;
  virtual void OnAnimateExecute(TLEDElement* Element) = 0;
  virtual void OnDrawExecute(TLEDElement* Element) = 0;
  virtual bool HasFinished() = 0;
  virtual void SetActivePage(TLEDElement* AElement, int AIndex) = 0;
  // The area drew its content again while the effect plays (a clock's next second): the effect goes on
  // over the new content, from where it is.
  virtual void ContentChanged(TLEDElement* Element) = 0;
};

using TAnimateIntfPtr = std::shared_ptr<IAnimateIntf>;

// The base of every effect: does nothing and never finishes.
class TAnimateClass : public IAnimateIntf {
 public:
  void OnInitAnimateData(TLEDElement*) override {}
  void OnAnimateExecute(TLEDElement*) override {}
  void OnDrawExecute(TLEDElement*) override {}
  bool HasFinished() override { return false; }
  void SetActivePage(TLEDElement*, int) override {}
  void ContentChanged(TLEDElement*) override {}
};

// Stands for a class reference with a virtual constructor: makes a fresh object of one effect class.
using TAnimateClassObj = TAnimateIntfPtr (*)();

template <class T>
TAnimateClassObj AnimateClassOf() {
  return []() -> TAnimateIntfPtr { return std::make_shared<T>(); };
}

// Effect -1 of the areas: shows the pages one after the other, one page a tick.
class TAnimateNone : public TAnimateClass {
 public:
  void OnInitAnimateData(TLEDElement* Element) override;
  void OnAnimateExecute(TLEDElement* Element) override;
  void OnDrawExecute(TLEDElement* Element) override;
  bool HasFinished() override { return false; }
  void SetActivePage(TLEDElement* AElement, int AIndex) override;
  void ContentChanged(TLEDElement* Element) override;
};

// Effect -1 of the backgrounds.
class TBgAnimateNone : public TAnimateClass {
 public:
  void OnInitAnimateData(TLEDElement*) override {}
  void OnAnimateExecute(TLEDElement*) override {}
  void OnDrawExecute(TLEDElement*) override {}
  bool HasFinished() override { return false; }
};

struct TAMClassData {
  TAnimateClassObj AnimateClass = nullptr;
};

// Effect classes by number, in registration order; the first entry of a number wins.
class TAnimateMgr {
 public:
  void AddIntf(int ANO, TAnimateClassObj AIntfClass);
  // AddIntf after checking the number is free; fails with ELEDScreenError when it is not.
  void Register(int ANO, TAnimateClassObj AClass);
  bool HasExists(int ANO) const;
  // A new object of the number's class; numbers without a class get the first registered class, and
  // an empty registry gives nothing.
  TAnimateIntfPtr GetIntfByNO(int ANO) const;
  int Count() const { return int(FList.size()); }

 private:
  std::vector<std::pair<QString, TAMClassData>> FList;
};

// The two registries of the program; each has its effect -1 registered first.
TAnimateMgr& ElementAnimations();
TAnimateMgr& BackgroundAnimations();

// Fail with ELEDScreenError when the number is already registered.
void RegisterAnimation(int ANO, TAnimateClassObj AClass);
void RegisterBgAnimation(int ANO, TAnimateClassObj AClass);

TAnimateIntfPtr GetElementAnimation(int ANO);
TAnimateIntfPtr GetBgAnimation(int ANO);

// Speed levels 1 (slowest) to 16 and the interval of the area's animation timer for each.
inline constexpr std::array<uint32_t, 16> kAnimateSpeedIntervals = {350, 300, 250, 220, 180, 140, 120, 100,
                                                                    80,  60,  40,  20,  10,  5,   2,   1};
// Levels outside 1 .. 16 are taken as the nearest level.
uint32_t AnimateSpeedToInterval(int ALevel);
// Intervals of the table read back as their levels; any other interval reads as 16.
int IntervalToAnimateSpeed(uint32_t AInterval);

}  // namespace tavrino
