#pragma once
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "controls/composite/treenode.h"
#include "platform/base/freenode.h"

namespace tavrino {

class TfmScreenDesign;

// What every node of the project tree carries: its unique name, equal to the "编号" of the program or
// area it stands for. The node owns it.
class TNodeData : public rz::TTreeNodeObject {
 public:
  // A fresh name: "N" + the decimal CRC of a new GUID's text.
  TNodeData();
  explicit TNodeData(const QString& AName) : FName(AName) {}

  const QString& GUID() const { return FName; }
  void* Data = nullptr;  // free for the owner's use

 private:
  QString FName;
};

// A screen node's data: the screen's document, its file and its design window.
class TScreenData : public TNodeData {
 public:
  // A fresh name and a new document whose root is "显示屏".
  TScreenData();
  // A loaded document; the name is its identity.
  TScreenData(const IFreeNode& AXML, const QString& AName);

  const IFreeNode& XML() const { return FXML; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& AValue) { FFileName = AValue; }

  QPointer<TfmScreenDesign> ScreenForm;
  // What could not be read when the file was opened. While there is any, the file is written over
  // only when the user says so, since what could not be read would be lost.
  QStringList LoadErrors;

  // The document as its file now holds it (after opening or writing it): a file is written again at a close
  // only when the document differs, so a screen only looked at keeps its file as it is. A write marks the
  // digest taken of what it writes: the document may change while a large file is written.
  QByteArray Digest() const;
  void MarkInFile(const QByteArray& Written) { FInFile = Written; }
  void MarkInFile() { MarkInFile(Digest()); }
  bool ChangedSinceFile(const QByteArray& Now) const { return FInFile.isEmpty() || FInFile != Now; }
  bool ChangedSinceFile() const { return ChangedSinceFile(Digest()); }

 private:

  IFreeNode FXML;
  QString FFileName;
  QByteArray FInFile;
};

TNodeData* NodeData(const rz::TTreeNode* Node);

}  // namespace tavrino
