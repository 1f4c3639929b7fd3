#pragma once
#include <QByteArray>
#include <QString>

#include "richtext/base/rvunits.h"

class QIODevice;

namespace tavrino::rv {

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
enum TRVZoomMode : uint8_t { rvzmFullPage, rvzmPageWidth, rvzmCustom };
using TRVLength = double;

// Page setup and summary of a document. It travels with the document (RVF, RTF, DOCX); nothing here lays
// pages out by it.
class TRVDocParameters {
 public:
  TRVDocParameters() { Reset(); }

  TRVLength PageWidth, PageHeight;
  TRVUnits Units;
  TPrinterOrientation Orientation;
  TRVLength LeftMargin, RightMargin, TopMargin, BottomMargin, HeaderY, FooterY;
  int ZoomPercent;
  TRVZoomMode ZoomMode;
  bool MirrorMargins, FacingPages, TitlePage;
  QString Author, Title, Comments;

  void Reset();
  // Page, margins and orientation back to the defaults, in the current units; zoom, units and texts stay.
  void ResetLayout();
  void ConvertToUnits(TRVUnits units);
  bool AreAllValuesDefault() const;
  void Assign(const TRVDocParameters& source) { *this = source; }

  int ToTwips(TRVLength value) const { return UnitsToTwips(value, Units); }
  TRVLength FromTwips(int value) const { return TwipsToUnits(value, Units); }

  // One "Name=value" line per property that differs from its default.
  int GetRVFLineCount() const;
  void SaveToRVF(QIODevice& stream) const;
  // Unknown names and lines without "=" are passed over; a malformed number raises EConvertError.
  void ReadProperyFromString(const QByteArray& s, bool utf8);

  void SaveToRTF(QIODevice& stream, bool saveAnsi) const;
  void SaveOOXMLSectionProperties(QIODevice& stream) const;
  void SaveOOXMLDocumentSettings(QIODevice& stream) const;
  bool HasOOXMLCoreProperties() const { return !Author.isEmpty() || !Title.isEmpty() || !Comments.isEmpty(); }
  void SaveOOXMLCoreProperties(QIODevice& stream) const;

  // Whether each length differs from its default (so is stored).
  bool StorePageWidth() const;
  bool StorePageHeight() const;
  bool StoreLeftMargin() const;
  bool StoreRightMargin() const;
  bool StoreTopMargin() const;
  bool StoreBottomMargin() const;
  bool StoreHeaderY() const;
  bool StoreFooterY() const;
};

}  // namespace tavrino::rv
