#pragma once
// An editor that uses the style templates of rvtemplatehost.h, with sounds on and its beeps counted.
#include <gtest/gtest.h>

#include <QTest>

#include "rvedithost.h"
#include "rvtemplatehost.h"

namespace tavrino::rv::test {

class TemplateEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.UseStyleTemplates = true;
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  void TearDown() override { RVBeepHook = nullptr; }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&ed, key, modifiers); }
  // Text styles 2 and 3 red by hand, one strong, one emphasised: without those templates they are the same.
  void RedStrongAndEmph() {
    for (int i : {2, 3}) {
      TFontInfo* f = ed.Text(i);
      f->Standard = false;
      f->Color = 0x0000FF;
      f->ModifiedProperties = {rvfiColor};
      TRVStyleTemplate::ApplyToTextStyle(i == 2 ? set.Strong : set.Emph, *f, set.Normal);
    }
  }

  TEditor ed{6, 3};
  TRVEditRVData& data = ed.Data();
  TTemplateSet set{*ed.StyleSheet};
  int Beeps = 0;
};

}  // namespace tavrino::rv::test
