#pragma once
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "platform/base/errors.h"

namespace tavrino {

class EXmlError : public Exception {
 public:
  using Exception::Exception;
};

// The bytes are no XML document, or no well-formed one: the file is of another kind or damaged, which
// a reader may tell the user apart from a file that could not be read at all.
class EXmlFormatError : public EXmlError {
 public:
  using EXmlError::EXmlError;
};

class TDocXML;
class TXMLFreeNode;
using IDocXML = std::shared_ptr<TDocXML>;
// A handle of one element. Operations that may find nothing return an empty pointer
// (SelectSingleNode) or a handle whose IsValid is false (FirstChild, LastChild).
using IFreeNode = std::shared_ptr<TXMLFreeNode>;

// One parsed document. Loading replaces the tree; handles into the old tree keep it alive.
class TDocXML {
 public:
  TDocXML();

  pugi::xml_node documentElement() const;
  const std::shared_ptr<pugi::xml_document>& OldDoc() const { return doc; }

  void LoadFromFile(const QString& AXMLName);
  void LoadFromStream(QIODevice& AStream);
  // Bytes moved in are parsed where they lie when they are UTF-8.
  void LoadFromBytes(QByteArray bytes);
  // Takes a parsed document as its own.
  void Adopt(std::shared_ptr<pugi::xml_document> parsed);
  void SaveToFile(const QString& AXMLPath) const;
  void SaveToStream(QIODevice& AStream) const;
  pugi::xml_node createElement(const QString& ANodeName);

 private:
  std::shared_ptr<pugi::xml_document> doc;
};

class TXMLFreeNode {
 public:
  // ADoc is the document this handle loads into; a new empty one when not given.
  TXMLFreeNode(pugi::xml_node ANode = {}, std::shared_ptr<pugi::xml_document> owner = {}, IDocXML ADoc = {});

  pugi::xml_node OleNode() const { return Node; }
  QString Text() const;
  void SetText(const QString& value);
  QString XML() const;
  void SetXML(const QString& value);
  QString GetAttribute(const QString& AName) const;
  void SetAttribute(const QString& AName, const QString& Value);
  QString NodeName() const;
  int ChildCount() const;
  int GetAttributeCount() const;
  void DeleteNode(const IFreeNode& ANode);
  void SwapNode(const IFreeNode& ANode1, const IFreeNode& ANode2);
  bool HasAttribute(const QString& AName) const;
  IFreeNode AddChild(const QString& ANodeName);
  IFreeNode AddChild(const IFreeNode& ANode);
  IFreeNode ChildNodes(int AIndex) const;
  IFreeNode FirstChild() const;
  IFreeNode LastChild() const;
  bool IsValid() const { return !Node.empty(); }
  IFreeNode Parent() const;
  void LoadFromFile(const QString& AFileName);
  // The bytes of a file (moved in, they are parsed where they lie when they are UTF-8); AName stands for
  // the file in error messages.
  void LoadFromBytes(QByteArray ABytes, const QString& AName);
  void SaveToFile(const QString& AFileName) const;
  void SetTextFromStream(QIODevice& AStream);
  void SaveToStream(QIODevice& AStream) const;
  IFreeNode SelectSingleNode(const QString& ANodePath) const;
  QString FormatXML() const { return XML(); }
  QString GetAttributeName(int AIndex) const;

  uint16_t CodeNO = 0xFFFE;

 private:
  IFreeNode Wrap(pugi::xml_node node) const;
  void RequireNode() const;

  IDocXML doc;
  std::shared_ptr<pugi::xml_document> FOwner;  // keeps the tree of Node alive
  pugi::xml_node Node;
};

IFreeNode CreateRootFreeNode(const QString& RootName);

// Writing is always FF FE and UTF-16LE.
// Text with byte-order-mark detection: EF BB BF UTF-8, FE FF UTF-16BE, FF FE UTF-16LE, else GBK.
// ACode receives the code found and is left at 0xFFFE, as every later write is UTF-16LE.
QString ReadTextWithBOM(QIODevice& AStream, uint16_t& ACode);
QString ReadTextWithBOM(const QString& AFileName, uint16_t& ACode);
void WriteTextWithBOM(QIODevice& AStream, const QString& AText);
void WriteTextWithBOM(const QString& AFileName, const QString& AText);

}  // namespace tavrino
