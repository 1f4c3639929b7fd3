/*
 * Places children of one unshown container with AlignChildren and checks that edge children take
 * their strips in turn, the client fills the remainder, and that remainder is returned.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "controls/base/childalign.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

TEST(ChildAlign, EdgesInOrderThenClient) {
  QWidget container;
  container.resize(100, 80);
  auto child = [&](TAlign align, QRect geometry) {
    auto* w = new QWidget(&container);
    w->setGeometry(geometry);
    SetChildAlign(w, align);
    return w;
  };
  QWidget* client = child(alClient, {0, 0, 1, 1});
  // Created before top1 but placed below it: the alTop children go by their current top, 10 before
  // 30.
  QWidget* top2 = child(alTop, {0, 30, 5, 7});
  QWidget* top1 = child(alTop, {0, 10, 5, 10});
  QWidget* bottom = child(alBottom, {0, 0, 5, 20});
  QWidget* left = child(alLeft, {0, 0, 15, 5});
  QWidget* right = child(alRight, {0, 0, 5, 5});
  QWidget* free = child(alNone, {50, 50, 3, 3});
  QWidget* hidden = child(alTop, {0, 0, 5, 9});
  hidden->hide();
  // The top strips end at 2 + 10 + 7 = 19 and the bottom one starts at 78 - 20 = 58, which leaves
  // 39 for left, right and client.
  const TRect rest = AlignChildren(&container, {2, 2, 98, 78});
  EXPECT_EQ(top1->geometry(), QRect(2, 2, 96, 10));
  EXPECT_EQ(top2->geometry(), QRect(2, 12, 96, 7));
  EXPECT_EQ(bottom->geometry(), QRect(2, 58, 96, 20));
  EXPECT_EQ(left->geometry(), QRect(2, 19, 15, 39));
  EXPECT_EQ(right->geometry(), QRect(93, 19, 5, 39));
  EXPECT_EQ(client->geometry(), QRect(17, 19, 76, 39));
  EXPECT_EQ(free->geometry(), QRect(50, 50, 3, 3));
  EXPECT_EQ(hidden->geometry(), QRect(0, 0, 5, 9));
  EXPECT_EQ(rest, (TRect{17, 19, 93, 58}));
  EXPECT_EQ(ChildAlign(free), alNone);
  EXPECT_EQ(ChildAlign(&container), alNone);
}

}  // namespace
