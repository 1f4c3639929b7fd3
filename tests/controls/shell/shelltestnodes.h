#pragma once
#include <QString>

#include "controls/composite/treenode.h"

namespace tavrino::test {

// The child of node shown as text; none when there is none (or no node).
inline rz::TTreeNode* Child(rz::TTreeNode* node, const QString& text) {
  for (int i = 0; node && i < node->Count(); ++i)
    if (node->Item(i)->Text() == text) return node->Item(i);
  return nullptr;
}

}  // namespace tavrino::test
