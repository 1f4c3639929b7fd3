#include "platform/base/freenode.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstring>
#include <functional>
#include <mutex>
#include <sys/mman.h>
#include <sstream>
#include <string_view>

#include "platform/base/gbk.h"
#include "platform/base/safefile.h"
#include "platform/base/xmlsteps.h"

namespace tavrino {
namespace {

std::recursive_mutex& FreeNodeLock() {
  static std::recursive_mutex lock;
  return lock;
}

QString FromPugi(const char* s) { return QString::fromUtf8(s); }
std::string ToPugi(const QString& s) { return s.toStdString(); }

// How the parser reads a document's bytes: by its byte-order mark, else by the encoding it declares (GBK
// by any of its names), else as UTF-8.
enum class TXmlBytes { Utf8Bom, Utf16Le, Utf16Be, Gbk, Utf8 };

TXmlBytes XmlBytesOf(const QByteArray& bytes) {
  auto u = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) return TXmlBytes::Utf8Bom;
  if (bytes.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE) return TXmlBytes::Utf16Le;
  if (bytes.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF) return TXmlBytes::Utf16Be;
  static const QRegularExpression decl(QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']+)["'])"));
  auto m = decl.match(QString::fromLatin1(bytes.left(200)));
  if (m.hasMatch()) {
    QString enc = m.captured(1).toLower();
    if (enc == QLatin1String("gbk") || enc == QLatin1String("gb2312") || enc == QLatin1String("gb18030") ||
        enc == QLatin1String("cp936"))
      return TXmlBytes::Gbk;
  }
  return TXmlBytes::Utf8;
}

QString Utf16Text(const QByteArray& bytes, bool bigEndian) {
  const qsizetype n = (bytes.size() - 2) / 2;
  if (!bigEndian) return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), n);
  auto u = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  QString s(n, Qt::Uninitialized);
  for (qsizetype i = 0; i < n; ++i) s[i] = QChar(static_cast<char16_t>((u(2 + 2 * i) << 8) | u(3 + 2 * i)));
  return s;
}

// A document parsed in place from UTF-8 bytes, which it holds: its names and values point into them.
// The bytes come first, so that they go after the tree.
struct TBytesHolder {
  QByteArray Bytes;
};
struct TInPlaceDocument : TBytesHolder, pugi::xml_document {};

// Parses UTF-8 text from offset from on without copying it (the bytes are copied only when the caller
// still shares them).
std::shared_ptr<pugi::xml_document> ParseUtf8(QByteArray utf8, qsizetype from, QString& error) {
  auto doc = std::make_shared<TInPlaceDocument>();
  doc->Bytes = std::move(utf8);
  char* const data = doc->Bytes.data() + from;
  // Line ends inside text stay as stored (the CR LF of Base64 content), so that a document loaded
  // and saved again is the same file. Parsed as a fragment, so that what stands beside the document
  // element is kept and can be refused below instead of being dropped unseen.
  const size_t size = static_cast<size_t>(doc->Bytes.size() - from);
  // The parser holds the last byte back as its end mark, and a fragment's last single character of text
  // goes with it.
  const char last = size > 0 ? data[size - 1] : '>';
  pugi::xml_parse_result r =
      doc->load_buffer_inplace(data, size,
                               (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_fragment, pugi::encoding_utf8);
  if (!r) {
    error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(r.description())).arg(r.offset);
    return nullptr;
  }
  // A second element or text beside the document element makes no document: loaded, it would be lost
  // with the next save.
  const auto at = [](pugi::xml_node n) {
    const ptrdiff_t offset = n.offset_debug();
    return offset < 0 ? QString() : QStringLiteral(" at offset %1").arg(offset);
  };
  int elements = 0;
  for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element && ++elements > 1) {
      error = QStringLiteral("a second document element%1").arg(at(n));
      return nullptr;
    }
    // Only the XML blanks may stand there: the last byte is judged by the same rule below.
    if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) &&
        std::string_view(n.value()).find_first_not_of(" \t\r\n") != std::string_view::npos) {
      error = QStringLiteral("text outside the document element%1").arg(at(n));
      return nullptr;
    }
  }
  if (last != '>' && last != '\0' && last != ' ' && last != '\t' && last != '\r' && last != '\n') {
    error = QStringLiteral("text outside the document element at offset %1").arg(size - 1);
    return nullptr;
  }
  if (!doc->document_element()) {
    error = QStringLiteral("no document element");
    return nullptr;
  }
  return doc;
}

std::shared_ptr<pugi::xml_document> ParseText(const QString& text, QString& error) {
  return ParseUtf8(text.toUtf8(), 0, error);
}

// Parses a document's bytes as the parser reads them (see XmlBytesOf), holding no more than the bytes and
// one converted copy at a time. Bytes that are not valid UTF-8 where UTF-8 is read are refused and set
// undecodable, and then stay as they were; any other bytes are taken.
std::shared_ptr<pugi::xml_document> ParseXmlBytes(QByteArray& bytes, QString& error, bool* undecodable = nullptr) {
  const TXmlBytes kind = XmlBytesOf(bytes);
  if (kind == TXmlBytes::Utf8Bom || kind == TXmlBytes::Utf8) {
    const qsizetype from = kind == TXmlBytes::Utf8Bom ? 3 : 0;
    if (!IsValidUtf8(QByteArrayView(bytes).sliced(from))) {
      error = QStringLiteral("invalid UTF-8 text");
      if (undecodable) *undecodable = true;
      return nullptr;
    }
    return ParseUtf8(std::move(bytes), from, error);
  }
  QString text = kind == TXmlBytes::Gbk ? FromAnsi(bytes) : Utf16Text(bytes, kind == TXmlBytes::Utf16Be);
  bytes = QByteArray();
  QByteArray utf8 = text.toUtf8();
  text = QString();
  return ParseUtf8(std::move(utf8), 0, error);
}

// Text by its byte-order mark: EF BB BF UTF-8, FE FF UTF-16BE, FF FE UTF-16LE, else GBK.
QString TextByBOM(const QByteArray& bytes) {
  const TXmlBytes kind = XmlBytesOf(bytes);
  if (kind == TXmlBytes::Utf8Bom) return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
  if (kind == TXmlBytes::Utf16Le || kind == TXmlBytes::Utf16Be) return Utf16Text(bytes, kind == TXmlBytes::Utf16Be);
  return FromAnsi(bytes);
}

QString Serialise(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return QString::fromStdString(out.str());
}

// The markup of a node as a file holds it: FF FE, then UTF-16LE. Made with one UTF-8 buffer decoded
// straight into the file bytes, as a screen with a large picture is some 100 MB of them.
QByteArray Utf16LeMarkupWithBom(pugi::xml_node node) {
  struct TWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
  } writer;
  node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  QByteArray out(2 + qsizetype(writer.Text.size()) * 2, Qt::Uninitialized);
  out[0] = '\xFF';
  out[1] = '\xFE';
  QStringDecoder decoder(QStringDecoder::Utf8);
  QChar* begin = reinterpret_cast<QChar*>(out.data() + 2);
  const QChar* end = decoder.appendToBuffer(begin, writer.Text);
  out.resize(2 + (end - begin) * 2);
  return out;
}

// Markup compared with only the letters A-Z folded, as the original comparison did.
QString FoldAscii(QString s) {
  for (QChar& c : s)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return s;
}

QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EXmlError(FileReadErrorText(fileName, file.errorString()));
  return file.readAll();
}

// Where the first bytes already show that no XML follows: the offset of the first byte that cannot
// start a document in any encoding read here, or -1 while they may. A document starts, after an
// optional byte-order mark and white space, with "<" followed by a name, "?" or "!".
qsizetype FirstNonXmlOffset(const QByteArray& head) {
  auto u = [&](qsizetype i) { return static_cast<unsigned char>(head[i]); };
  qsizetype i = 0;
  int step = 1;   // bytes per character
  int low = 0;    // offset of the character's low byte inside it
  if (head.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
    i = 3;
  else if (head.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE)
    i = 2, step = 2;
  else if (head.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF)
    i = 2, step = 2, low = 1;
  const auto charAt = [&](qsizetype at) -> int {
    if (at + step > head.size()) return -1;
    if (step == 2 && u(at + 1 - low) != 0) return 0x100;  // outside ASCII: nothing this early may be
    return u(at + low);
  };
  for (int c = charAt(i); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = charAt(i)) i += step;
  const int first = charAt(i);
  if (first < 0) return -1;
  if (first != '<') return i;
  const int second = charAt(i + step);
  if (second < 0) return -1;
  const bool nameStart = second == '?' || second == '!' || second == '_' || second == ':' ||
                         (second >= 'A' && second <= 'Z') || (second >= 'a' && second <= 'z') || second >= 0x80;
  return nameStart ? -1 : i + step;
}

void RequireXmlStart(const QByteArray& head, const QString& name) {
  const qsizetype at = FirstNonXmlOffset(head);
  if (at < 0) return;
  const QString what = name.isEmpty() ? QStringLiteral("The data") : QStringLiteral("The file %1").arg(name);
  throw EXmlFormatError(QStringLiteral("%1 is no XML document: byte 0x%2 at offset %3 cannot be XML")
                      .arg(what)
                      .arg(static_cast<unsigned char>(head[at]), 2, 16, QLatin1Char('0'))
                      .arg(at));
}

// Touching a big buffer a small page at a time costs more here than reading the file into it; large pages
// take that cost down where the system offers them, and nothing changes where it does not.
void AskForLargePages(QByteArray& bytes) {
  constexpr quintptr kLarge = quintptr(2) << 20;
  if (bytes.size() < qsizetype(8 * kLarge)) return;
  const auto from = (reinterpret_cast<quintptr>(bytes.data()) + kLarge - 1) & ~(kLarge - 1);
  const auto to = (reinterpret_cast<quintptr>(bytes.data()) + bytes.size()) & ~(kLarge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// A file whose first bytes cannot be XML is refused before the rest is read. The rest comes in steps, each
// reported to the progress when there is one; false when the progress stopped it. The steps are read
// straight into room for the whole file, so that its bytes are written to memory once.
bool ReadXmlFile(const QString& fileName, QByteArray& bytes, const TReadProgress& progress = {}) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EXmlError(FileReadErrorText(fileName, file.errorString()));
  const QByteArray head = file.read(4096);
  RequireXmlStart(head, fileName);
  constexpr qint64 kStep = qint64(4) << 20;
  const qint64 total = file.size();
  bytes = head;
  bytes.resize(std::max<qint64>(total, head.size()));  // the added bytes are left as they are
  AskForLargePages(bytes);
  qint64 done = head.size();
  for (;;) {
    if (progress && !progress(done, total)) return false;
    if (done == bytes.size()) {
      // A file that has grown since its size was taken.
      const QByteArray rest = file.readAll();
      if (rest.isEmpty()) break;
      bytes.append(rest);
      done = bytes.size();
      continue;
    }
    const qint64 n = file.read(bytes.data() + done, std::min(kStep, bytes.size() - done));
    if (n <= 0) break;
    done += n;
  }
  bytes.resize(done);
  if (file.error() != QFileDevice::NoError)
    throw EXmlError(FileReadErrorText(fileName, file.errorString()));
  return true;
}

void WriteAll(const QString& fileName, const QByteArray& bytes) {
  QString reason;
  if (!WriteFileSafely(fileName, bytes, &reason)) throw EXmlError(FileWriteErrorText(fileName, reason));
}

QByteArray Utf16LeWithBom(const QString& text) {
  QByteArray out("\xFF\xFE", 2);
  out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return out;
}

}  // namespace

// ---- TDocXML ----

TDocXML::TDocXML() : doc(std::make_shared<pugi::xml_document>()) {}

pugi::xml_node TDocXML::documentElement() const { return doc->document_element(); }

void TDocXML::LoadFromFile(const QString& AXMLName) {
  if (!QFileInfo(AXMLName).isFile()) throw EXmlError(QStringLiteral("file can`t find!  ") + AXMLName);
  try {
    QByteArray bytes;
    ReadXmlFile(AXMLName, bytes);
    LoadFromBytes(std::move(bytes));
  } catch (const Exception&) {
    throw EXmlError(QStringLiteral("LoadFromFile Fail!  ") + AXMLName);
  }
}

void TDocXML::LoadFromStream(QIODevice& AStream) { LoadFromBytes(AStream.readAll()); }

void TDocXML::LoadFromBytes(QByteArray bytes) {
  RequireXmlStart(bytes.left(4096), QString());
  QString error;
  auto parsed = ParseXmlBytes(bytes, error);
  if (!parsed) throw EXmlFormatError(error);
  doc = std::move(parsed);
}

void TDocXML::Adopt(std::shared_ptr<pugi::xml_document> parsed) { doc = std::move(parsed); }

void TDocXML::SaveToFile(const QString& AXMLPath) const { WriteAll(AXMLPath, Utf16LeMarkupWithBom(*doc)); }

void TDocXML::SaveToStream(QIODevice& AStream) const { AStream.write(Utf16LeMarkupWithBom(*doc)); }

pugi::xml_node TDocXML::createElement(const QString& ANodeName) {
  doc->reset();
  return doc->append_child(ToPugi(ANodeName).c_str());
}

// ---- text with BOM ----

QString ReadTextWithBOM(QIODevice& AStream, uint16_t& ACode) {
  if (!AStream.isSequential()) AStream.seek(0);
  const QString text = TextByBOM(AStream.readAll());
  ACode = 0xFFFE;
  return text;
}

QString ReadTextWithBOM(const QString& AFileName, uint16_t& ACode) {
  const QString text = TextByBOM(ReadAll(AFileName));
  ACode = 0xFFFE;
  return text;
}

void WriteTextWithBOM(QIODevice& AStream, const QString& AText) { AStream.write(Utf16LeWithBom(AText)); }

void WriteTextWithBOM(const QString& AFileName, const QString& AText) { WriteAll(AFileName, Utf16LeWithBom(AText)); }

// ---- TXMLFreeNode ----

namespace {
void AppendText(pugi::xml_node node, QString& text);
}

TXMLFreeNode::TXMLFreeNode(pugi::xml_node ANode, std::shared_ptr<pugi::xml_document> owner, IDocXML ADoc)
    : doc(ADoc ? std::move(ADoc) : std::make_shared<TDocXML>()), FOwner(std::move(owner)), Node(ANode) {}

IFreeNode TXMLFreeNode::Wrap(pugi::xml_node node) const { return std::make_shared<TXMLFreeNode>(node, FOwner, doc); }

void TXMLFreeNode::RequireNode() const {
  if (Node.empty()) throw EXmlError(QStringLiteral("The XML node handle names no node"));
}

namespace {
void AppendText(pugi::xml_node node, QString& text) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      text += FromPugi(c.value());
    else if (c.type() == pugi::node_element)
      AppendText(c, text);
  }
}
}  // namespace

QString TXMLFreeNode::Text() const {
  if (Node.type() == pugi::node_pcdata || Node.type() == pugi::node_cdata) return FromPugi(Node.value());
  QString text;
  AppendText(Node, text);
  return text;
}

void TXMLFreeNode::SetText(const QString& value) {
  RequireNode();
  while (Node.first_child()) Node.remove_child(Node.first_child());
  if (!value.isEmpty()) Node.append_child(pugi::node_pcdata).set_value(ToPugi(value).c_str());
}

QString TXMLFreeNode::XML() const { return Node.empty() ? QString() : Serialise(Node); }

void TXMLFreeNode::SetXML(const QString& value) {
  QString error;
  auto parsed = ParseText(value, error);
  if (!parsed) throw EXmlError(error);
  doc->Adopt(std::move(parsed));
  FOwner = doc->OldDoc();
  Node = FOwner->document_element();
}

QString TXMLFreeNode::GetAttribute(const QString& AName) const {
  pugi::xml_attribute a = Node.attribute(ToPugi(AName).c_str());
  if (!a) throw EXmlError(QStringLiteral("xml can not find the Attribute![") + AName + u']');
  return FromPugi(a.value());
}

void TXMLFreeNode::SetAttribute(const QString& AName, const QString& Value) {
  RequireNode();
  std::string name = ToPugi(AName);
  pugi::xml_attribute a = Node.attribute(name.c_str());
  if (!a) a = Node.append_attribute(name.c_str());
  a.set_value(ToPugi(Value).c_str());
}

QString TXMLFreeNode::NodeName() const {
  if (Node.type() == pugi::node_pcdata) return QStringLiteral("#text");
  if (Node.type() == pugi::node_cdata) return QStringLiteral("#cdata-section");
  return FromPugi(Node.name());
}

int TXMLFreeNode::ChildCount() const {
  int n = 0;
  for (pugi::xml_node c = Node.first_child(); c; c = c.next_sibling()) ++n;
  return n;
}

int TXMLFreeNode::GetAttributeCount() const {
  int n = 0;
  for (pugi::xml_attribute a = Node.first_attribute(); a; a = a.next_attribute()) ++n;
  return n;
}

void TXMLFreeNode::DeleteNode(const IFreeNode& ANode) {
  if (!ANode || Node.empty()) return;
  QString target = FoldAscii(ANode->XML());
  for (pugi::xml_node c = Node.last_child(); c;) {
    pugi::xml_node prev = c.previous_sibling();
    if (FoldAscii(Serialise(c)) == target) Node.remove_child(c);
    c = prev;
  }
}

void TXMLFreeNode::SwapNode(const IFreeNode& ANode1, const IFreeNode& ANode2) {
  if (!ANode1 || !ANode2) return;
  pugi::xml_node n1 = ANode1->Node, n2 = ANode2->Node;
  if (n1 == n2 || n1.parent() != Node || n2.parent() != Node)
    throw EXmlError(QStringLiteral("SwapNode needs two different children of the node"));
  int index = 0;
  for (pugi::xml_node c = Node.first_child(); c != n2; c = c.next_sibling()) ++index;
  // Replace n1 by n2, then put n1 where n2 was counted without n1.
  Node.insert_move_before(n2, n1);
  pugi::xml_node target;
  int i = 0;
  for (pugi::xml_node c = Node.first_child(); c; c = c.next_sibling()) {
    if (c == n1) continue;
    if (i++ == index) {
      target = c;
      break;
    }
  }
  if (target)
    Node.insert_move_before(n1, target);
  else
    Node.append_move(n1);
}

bool TXMLFreeNode::HasAttribute(const QString& AName) const {
  return static_cast<bool>(Node.attribute(ToPugi(AName).c_str()));
}

IFreeNode TXMLFreeNode::AddChild(const QString& ANodeName) {
  RequireNode();
  return Wrap(Node.append_child(ToPugi(ANodeName).c_str()));
}

IFreeNode TXMLFreeNode::AddChild(const IFreeNode& ANode) {
  RequireNode();
  if (!ANode || !ANode->IsValid()) throw EXmlError(QStringLiteral("AddChild needs a node to copy"));
  return Wrap(Node.append_copy(ANode->Node));
}

IFreeNode TXMLFreeNode::ChildNodes(int AIndex) const {
  if (AIndex >= 0) {
    int i = 0;
    for (pugi::xml_node c = Node.first_child(); c; c = c.next_sibling())
      if (i++ == AIndex) return Wrap(c);
  }
  throw EXmlError(QStringLiteral("The index %1 is outside the child list (%2 children)").arg(AIndex).arg(ChildCount()));
}

IFreeNode TXMLFreeNode::FirstChild() const { return Wrap(Node.first_child()); }

IFreeNode TXMLFreeNode::LastChild() const { return Wrap(Node.last_child()); }

IFreeNode TXMLFreeNode::Parent() const { return Wrap(Node.parent()); }

void TXMLFreeNode::LoadFromFile(const QString& AFileName) {
  QByteArray bytes;
  ReadXmlFile(AFileName, bytes);
  LoadFromBytes(std::move(bytes), AFileName);
}

bool LoadXmlFileInSteps(TXMLFreeNode& Node, const QString& FileName, const TReadProgress& Progress) {
  QByteArray bytes;
  if (!ReadXmlFile(FileName, bytes, Progress)) return false;
  Node.LoadFromBytes(std::move(bytes), FileName);
  return true;
}

void SaveXmlFileInSteps(const TXMLFreeNode& Node, const QString& FileName, const TWriteProgress& Progress) {
  const QByteArray bytes = Node.OleNode().empty() ? Utf16LeWithBom(QString()) : Utf16LeMarkupWithBom(Node.OleNode());
  const qint64 total = bytes.size();
  if (Progress) Progress(0, total);
  QSaveFile file(FileName);
  const auto fail = [&] {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EXmlError(FileWriteErrorText(FileName, reason));
  };
  // Unbuffered for the same reason as WriteFileSafely: a full disk shows in the write that meets it.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail();
  constexpr qint64 kStep = qint64(4) << 20;
  for (qint64 done = 0; done < total;) {
    const qint64 n = file.write(bytes.constData() + done, std::min(kStep, total - done));
    if (n <= 0) fail();
    done += n;
    if (Progress) Progress(done, total);
  }
  if (!file.flush() || file.error() != QFileDevice::NoError) fail();
  if (!file.commit()) throw EXmlError(FileWriteErrorText(FileName, file.errorString()));
}

IFreeNode CopyXmlDocument(const TXMLFreeNode& Node) {
  auto copy = std::make_shared<pugi::xml_document>();
  if (!Node.OleNode().empty()) copy->append_copy(Node.OleNode());
  return std::make_shared<TXMLFreeNode>(copy->document_element(), copy);
}

qint64 XmlTextSize(const TXMLFreeNode& Node) {
  qint64 size = 0;
  const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
    size += qint64(std::strlen(n.value()));
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) size += qint64(std::strlen(a.value()));
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) walk(c);
  };
  if (!Node.OleNode().empty()) walk(Node.OleNode());
  return size;
}

void TXMLFreeNode::LoadFromBytes(QByteArray ABytes, const QString& AName) {
  std::lock_guard lock(FreeNodeLock());
  // Bytes that cannot start a document are refused here, before the slow reading as GBK text below.
  RequireXmlStart(ABytes.left(4096), AName);
  QString error;
  bool undecodable = false;
  auto parsed = ParseXmlBytes(ABytes, error, &undecodable);
  if (undecodable) {
    // Bytes that are no UTF-8 (an old file in GBK without declaration) are read as text by their
    // byte-order mark instead. Bytes the parser could decode are not read again: another reading of
    // them would change no markup character, and the file stays refused.
    const QString text = TextByBOM(ABytes);
    ABytes = QByteArray();
    CodeNO = 0xFFFE;
    parsed = ParseText(text, error);
  }
  if (!parsed) throw EXmlFormatError(QStringLiteral("LoadFromFile Fail!  ") + AName + QStringLiteral(": ") + error);
  doc->Adopt(std::move(parsed));
  FOwner = doc->OldDoc();
  Node = FOwner->document_element();
}

void TXMLFreeNode::SaveToFile(const QString& AFileName) const {
  std::lock_guard lock(FreeNodeLock());
  WriteAll(AFileName, Node.empty() ? Utf16LeWithBom(QString()) : Utf16LeMarkupWithBom(Node));
}

void TXMLFreeNode::SetTextFromStream(QIODevice& AStream) {
  uint16_t code = CodeNO;
  SetText(ReadTextWithBOM(AStream, code));
  CodeNO = code;
}

void TXMLFreeNode::SaveToStream(QIODevice& AStream) const {
  AStream.write(Node.empty() ? Utf16LeWithBom(QString()) : Utf16LeMarkupWithBom(Node));
}

IFreeNode TXMLFreeNode::SelectSingleNode(const QString& ANodePath) const {
  pugi::xml_node current = Node;
  if (current.empty()) return nullptr;
  QStringView rest(ANodePath);
  while (true) {
    qsizetype slash = rest.indexOf(u'/');
    QStringView step = slash < 0 ? rest : rest.left(slash);
    std::string name = step.toString().toStdString();
    pugi::xml_node found;
    if (!name.empty())
      for (pugi::xml_node c = current.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && name == c.name()) {
          found = c;
          break;
        }
    if (!found) return nullptr;
    current = found;
    if (slash < 0) break;
    rest = rest.mid(slash + 1);
  }
  return Wrap(current);
}

QString TXMLFreeNode::GetAttributeName(int AIndex) const {
  int i = 0;
  for (pugi::xml_attribute a = Node.first_attribute(); a; a = a.next_attribute())
    if (i++ == AIndex) return FromPugi(a.name());
  throw EXmlError(QStringLiteral("The attribute index %1 is out of range").arg(AIndex));
}

IFreeNode CreateRootFreeNode(const QString& RootName) {
  auto document = std::make_shared<TDocXML>();
  pugi::xml_node root = document->createElement(RootName);
  return std::make_shared<TXMLFreeNode>(root, document->OldDoc(), nullptr);
}

}  // namespace tavrino
