#include "app/main/treenodedata.h"

#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"

namespace tavrino {

TNodeData::TNodeData() : FName(NewNodeID()) {}

TScreenData::TScreenData() : FXML(CreateScreenDocument()) {}

TScreenData::TScreenData(const IFreeNode& AXML, const QString& AName) : TNodeData(AName), FXML(AXML) {}

TNodeData* NodeData(const rz::TTreeNode* Node) {
  return Node ? dynamic_cast<TNodeData*>(Node->OwnedData()) : nullptr;
}

}  // namespace tavrino
