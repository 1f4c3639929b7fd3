#pragma once
// Attribute lists of the screen document, walked once for writing and once for reading, so that the
// order, the form and the default of every attribute live in one place.
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "platform/graphics/font.h"
#include "platform/base/freenode.h"

namespace tavrino::docfields {

enum class TMissing {
  Fail,  // read with GetAttribute: a missing attribute fails
  Keep,  // tested first: a missing attribute keeps the value the reader started with
};

enum class TDateTimeForm { DateOrDateTime, DateTime };

class TFieldVisitor {
 public:
  virtual ~TFieldVisitor() = default;
  virtual void Text(const QString& key, QString& value, TMissing missing = TMissing::Fail) = 0;
  // Empty text: no attribute.
  virtual void OptText(const QString& key, QString& value) = 0;
  virtual void Int(const QString& key, int& value, TMissing missing = TMissing::Fail) = 0;
  virtual void OptInt(const QString& key, std::optional<int>& value) = 0;
  // Lenient Booleans read a missing attribute or a text of no Boolean as false.
  virtual void Bool(const QString& key, bool& value, TBoolForm form, bool lenient = false) = 0;
  virtual void OptBool(const QString& key, std::optional<bool>& value, TBoolForm form) = 0;
  virtual void Date(const QString& key, QDate& value) = 0;
  virtual void Time(const QString& key, QTime& value, const QString& format) = 0;
  virtual void DateTime(const QString& key, QDateTime& value, TDateTimeForm form) = 0;
  virtual void Font(const QString& key, TFont& value) = 0;
};

class TFieldWriter final : public TFieldVisitor {
 public:
  explicit TFieldWriter(IFreeNode node) : FNode(std::move(node)) {}
  void Text(const QString& key, QString& value, TMissing) override { Set(key, value); }
  void OptText(const QString& key, QString& value) override {
    if (!value.isEmpty()) Set(key, value);
  }
  void Int(const QString& key, int& value, TMissing) override { Set(key, IntToText(value)); }
  void OptInt(const QString& key, std::optional<int>& value) override {
    if (value) Set(key, IntToText(*value));
  }
  void Bool(const QString& key, bool& value, TBoolForm form, bool) override { Set(key, BoolToText(value, form)); }
  void OptBool(const QString& key, std::optional<bool>& value, TBoolForm form) override {
    if (value) Set(key, BoolToText(*value, form));
  }
  void Date(const QString& key, QDate& value) override { Set(key, DateToText(value)); }
  void Time(const QString& key, QTime& value, const QString& format) override { Set(key, value.toString(format)); }
  void DateTime(const QString& key, QDateTime& value, TDateTimeForm form) override {
    if (form == TDateTimeForm::DateOrDateTime && value.time() == QTime(0, 0))
      Set(key, DateToText(value.date()));
    else
      Set(key, DateTimeToText(value));
  }
  void Font(const QString& key, TFont& value) override { Set(key, FontToString(value)); }

 private:
  void Set(const QString& key, const QString& value) { FNode->SetAttribute(key, value); }
  IFreeNode FNode;
};

class TFieldReader final : public TFieldVisitor {
 public:
  explicit TFieldReader(IFreeNode node) : FNode(std::move(node)) {}
  void Text(const QString& key, QString& value, TMissing missing) override {
    if (missing == TMissing::Keep && !FNode->HasAttribute(key)) return;
    value = FNode->GetAttribute(key);
  }
  void OptText(const QString& key, QString& value) override {
    value = FNode->HasAttribute(key) ? FNode->GetAttribute(key) : QString();
  }
  void Int(const QString& key, int& value, TMissing missing) override {
    if (missing == TMissing::Keep && !FNode->HasAttribute(key)) return;
    value = TextToInt(FNode->GetAttribute(key));
  }
  void OptInt(const QString& key, std::optional<int>& value) override {
    value.reset();
    if (FNode->HasAttribute(key)) value = TextToInt(FNode->GetAttribute(key));
  }
  void Bool(const QString& key, bool& value, TBoolForm, bool lenient) override {
    if (lenient)
      value = FNode->HasAttribute(key) && TextToBoolDef(FNode->GetAttribute(key), false);
    else
      value = TextToBool(FNode->GetAttribute(key));
  }
  void OptBool(const QString& key, std::optional<bool>& value, TBoolForm) override {
    value.reset();
    if (FNode->HasAttribute(key)) value = TextToBoolDef(FNode->GetAttribute(key), false);
  }
  void Date(const QString& key, QDate& value) override { value = TextToDate(FNode->GetAttribute(key)); }
  void Time(const QString& key, QTime& value, const QString&) override {
    value = TextToTime(FNode->GetAttribute(key));
  }
  void DateTime(const QString& key, QDateTime& value, TDateTimeForm) override {
    value = TextToDateTime(FNode->GetAttribute(key));
  }
  void Font(const QString& key, TFont& value) override {
    TFont font;
    StringToFont(FNode->GetAttribute(key), font);
    value = font;
  }

 private:
  IFreeNode FNode;
};

// What a dialog lets a number be.
struct TIntRule {
  bool Ranged = false;  // false: any number
  int Min = 0, Max = 0;
  // A number outside moves to the nearest end, as a spin edit or a track bar moves it; otherwise the
  // default stands in, as a list takes its first choice for a value it does not hold.
  bool Clamp = false;
  std::optional<int> Unread;  // what stands in for a text that is no number; none: the default
  bool Skip = false;          // never read here (the colour of a threshold that the screen does not have)
};
inline TIntRule SpinRule(int min, int max) { return {true, min, max, true, min, false}; }
inline TIntRule ListRule(int min, int max) { return {true, min, max, false, std::nullopt, false}; }

// Checks a read document's values as its dialogs take them. A number that does not read, a Boolean that is
// none, a number outside what the dialog allows, or an attribute every reader needs that is missing goes
// into Problems with its key, and the document takes the value the dialog would take instead (for a
// missing one, what a new screen, program or area holds). A program's or area's missing name or identity
// is left to the opening, which keeps it as the tree shows it.
class TFieldChecker final : public TFieldVisitor {
 public:
  using TRules = std::function<TIntRule(const QString& key)>;
  TFieldChecker(IFreeNode node, TRules rules) : FNode(std::move(node)), FRules(std::move(rules)) {}
  std::vector<TValueProblem> Problems;

  void Text(const QString& key, QString& value, TMissing missing) override {
    if (missing == TMissing::Fail && key != dockey::ID && key != dockey::Name)
      StandInIfMissing(key, [&](TFieldWriter& w) { w.Text(key, value, missing); });
  }
  void OptText(const QString&, QString&) override {}
  void Int(const QString& key, int& value, TMissing missing) override {
    const TIntRule rule = FRules ? FRules(key) : TIntRule();
    if (missing == TMissing::Fail && !rule.Skip) {
      int standIn = rule.Ranged ? std::clamp(value, rule.Min, rule.Max) : value;
      if (StandInIfMissing(key, [&](TFieldWriter& w) { w.Int(key, standIn, missing); })) return;
    }
    CheckInt(key, value);
  }
  void OptInt(const QString& key, std::optional<int>& value) override { CheckInt(key, value.value_or(0)); }
  void Bool(const QString& key, bool& value, TBoolForm form, bool lenient) override {
    if (lenient) return;
    if (StandInIfMissing(key, [&](TFieldWriter& w) { w.Bool(key, value, form, lenient); })) return;
    const QString text = FNode->GetAttribute(key);
    try {
      TextToBool(text);
    } catch (const std::exception&) {
      Problem({TValueProblem::vrNotABoolean, key, text, BoolToText(value, form)});
    }
  }
  void OptBool(const QString&, std::optional<bool>&, TBoolForm) override {}
  void Date(const QString& key, QDate& value) override {
    StandInIfMissing(key, [&](TFieldWriter& w) { w.Date(key, value); });
  }
  void Time(const QString& key, QTime& value, const QString& format) override {
    StandInIfMissing(key, [&](TFieldWriter& w) { w.Time(key, value, format); });
  }
  void DateTime(const QString& key, QDateTime& value, TDateTimeForm form) override {
    StandInIfMissing(key, [&](TFieldWriter& w) { w.DateTime(key, value, form); });
  }
  void Font(const QString& key, TFont& value) override {
    StandInIfMissing(key, [&](TFieldWriter& w) { w.Font(key, value); });
  }

 private:
  // A missing attribute gets its stand-in as the writer writes it; true when it was missing.
  template <class TWrite>
  bool StandInIfMissing(const QString& key, TWrite&& write) {
    if (FNode->HasAttribute(key)) return false;
    TFieldWriter writer(FNode);
    write(writer);
    Problems.push_back({TValueProblem::vrMissing, key, QString(), FNode->GetAttribute(key)});
    return true;
  }
  void CheckInt(const QString& key, int def) {
    const TIntRule rule = FRules ? FRules(key) : TIntRule();
    if (rule.Skip || !FNode->HasAttribute(key)) return;
    const QString text = FNode->GetAttribute(key);
    int v = 0;
    try {
      v = TextToInt(text);
    } catch (const std::exception&) {
      Problem({TValueProblem::vrNotANumber, key, text, IntToText(rule.Unread.value_or(def)), rule.Min, rule.Max});
      return;
    }
    if (!rule.Ranged || (v >= rule.Min && v <= rule.Max)) return;
    Problem({TValueProblem::vrOutside, key, text, IntToText(rule.Clamp ? std::clamp(v, rule.Min, rule.Max) : def),
             rule.Min, rule.Max});
  }
  void Problem(const TValueProblem& problem) {
    Problems.push_back(problem);
    FNode->SetAttribute(problem.Key, problem.StandIn);
  }

  IFreeNode FNode;
  TRules FRules;
};

}  // namespace tavrino::docfields
