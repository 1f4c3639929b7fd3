#pragma once
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

// The style sheet's collection of style templates. It stays empty here; the templates themselves,
// their references and their ini storage belong to the style template code.
class TRVStyleTemplateCollection {
 public:
  int Count() const { return 0; }
  void Clear() {}
  void ConvertToDifferentUnits(TRVStyleUnits) {}
  void UpdateReferences() {}
  void AssignStyleTemplates(const TRVStyleTemplateCollection&, bool) {}
};

}  // namespace tavrino::rv
