#pragma once
// The shell's interfaces as plain abstract classes. An interface object belongs to whoever holds its
// unique_ptr: dropping the pointer is the release, and QueryInterface hands out a new owned object (the
// added reference). Item ID lists are values (shellns::TItemIDList) that free themselves.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/shellns/hresult.h"
#include "platform/shellns/itemidlist.h"
#include "platform/shellns/shellnamespace.h"

class QMenu;
class QWidget;

namespace tavrino::rz {

using shellns::E_FAIL;
using shellns::E_INVALIDARG;
using shellns::E_NOINTERFACE;
using shellns::E_NOTIMPL;
using shellns::FAILED;
using shellns::HRESULT;
using shellns::S_FALSE;
using shellns::S_OK;
using shellns::SUCCEEDED;
using PItemIDList = shellns::TItemIDList;

// The interfaces an object may be asked for.
enum class TInterfaceId {
  Unknown,
  ShellFolder,
  ShellFolder2,
  ShellDetails,
  EnumIDList,
  ContextMenu,
  ContextMenu2,
  DataObject,
  DropTarget,
  EnumFormatEtc,
};

// A name as a folder returns it: a wide string, an offset of 8-bit text into the item's list, or 8-bit
// text of its own. The 8-bit forms are UTF-8 here.
inline constexpr uint32_t STRRET_WSTR = 0, STRRET_OFFSET = 1, STRRET_CSTR = 2;
struct TStrRet {
  uint32_t uType = STRRET_WSTR;
  QString pOleStr;
  uint32_t uOffset = 0;
  QByteArray cStr;
};

// One column's details: its alignment (LVCFMT_LEFT 0, LVCFMT_RIGHT 1), width in characters and text.
struct TShColInfo {
  int justify = 0;
  int width = 0;
  TStrRet text;
};

// Column states of GetDefaultColumnState.
inline constexpr uint32_t SHCOLSTATE_TYPE_STR = 0x1, SHCOLSTATE_TYPE_INT = 0x2, SHCOLSTATE_TYPE_DATE = 0x3,
                          SHCOLSTATE_ONBYDEFAULT = 0x10;

class IUnknown_NRC {
 public:
  virtual ~IUnknown_NRC() = default;
  // A new owned object for the interface Iid of the same thing; E_NOINTERFACE when it has none.
  virtual HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) = 0;
};

// Takes an interface object over as the class it was asked for.
template <class T>
std::unique_ptr<T> InterfaceCast(std::unique_ptr<IUnknown_NRC>&& obj) {
  T* cast = dynamic_cast<T*>(obj.get());
  if (!cast) return nullptr;
  obj.release();
  return std::unique_ptr<T>(cast);
}

class IShellDetails_NRC : public IUnknown_NRC {
 public:
  // With no item, the column's title; E_INVALIDARG beyond the last column.
  virtual HRESULT GetDetailsOf(const PItemIDList* pidl, uint32_t col, TShColInfo& info) = 0;
  virtual HRESULT ColumnClick(uint32_t col) = 0;
};

class IEnumIDList_NRC : public IUnknown_NRC {
 public:
  // Up to Celt relative lists into Items; S_FALSE when fewer were left.
  virtual HRESULT Next(uint32_t celt, PItemIDList* items, uint32_t* fetched) = 0;
  virtual HRESULT Skip(uint32_t celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(std::unique_ptr<IEnumIDList_NRC>& enumIdList) = 0;
};

// What a context menu command is invoked with.
struct TCMInvokeCommandInfo {
  uint32_t fMask = 0;
  QWidget* hwnd = nullptr;
  QByteArray lpVerb;  // a verb, or empty with the command offset in nVerb
  uint32_t nVerb = 0;
  QString lpDirectory;
  int nShow = 1;
};

class IContextMenu_NRC : public IUnknown_NRC {
 public:
  virtual HRESULT QueryContextMenu(QMenu* menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t idCmdLast,
                                   uint32_t flags) = 0;
  virtual HRESULT InvokeCommand(const TCMInvokeCommandInfo& info) = 0;
  virtual HRESULT GetCommandString(uintptr_t idCmd, uint32_t type, QByteArray& name) = 0;
};

// A clipboard or drag format and the data carried in it.
struct TFormatEtc {
  uint32_t cfFormat = 0;
  uint32_t dwAspect = 1;
  int32_t lindex = -1;
  uint32_t tymed = 1;
};
struct TStgMedium {
  uint32_t tymed = 1;
  QByteArray data;
};

class IEnumFormatEtc_NRC : public IUnknown_NRC {
 public:
  virtual HRESULT Next(uint32_t celt, TFormatEtc* elt, uint32_t* fetched) = 0;
  virtual HRESULT Skip(uint32_t celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(std::unique_ptr<IEnumFormatEtc_NRC>& enumFormatEtc) = 0;
};

class IDataObject_NRC : public IUnknown_NRC {
 public:
  virtual HRESULT GetData(const TFormatEtc& formatetcIn, TStgMedium& medium) = 0;
  virtual HRESULT GetDataHere(const TFormatEtc& formatetc, TStgMedium& medium) = 0;
  virtual HRESULT QueryGetData(const TFormatEtc& formatetc) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const TFormatEtc& formatetc, TFormatEtc& formatetcOut) = 0;
  virtual HRESULT SetData(const TFormatEtc& formatetc, const TStgMedium& medium, bool release) = 0;
  virtual HRESULT EnumFormatEtc(uint32_t direction, std::unique_ptr<IEnumFormatEtc_NRC>& enumFormatEtc) = 0;
};

class IDropTarget_NRC : public IUnknown_NRC {
 public:
  virtual HRESULT DragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) = 0;
  virtual HRESULT DragOver(uint32_t keyState, QPoint pt, uint32_t& effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) = 0;
};

class IShellFolder_NRC : public IUnknown_NRC {
 public:
  virtual HRESULT ParseDisplayName(QWidget* owner, const QString& displayName, uint32_t* chEaten, PItemIDList& pidl,
                                   uint32_t* attributes) = 0;
  virtual HRESULT EnumObjects(QWidget* owner, uint32_t flags, std::unique_ptr<IEnumIDList_NRC>& enumIdList) = 0;
  virtual HRESULT BindToObject(const PItemIDList& pidl, TInterfaceId riid, std::unique_ptr<IUnknown_NRC>& out) = 0;
  virtual HRESULT BindToStorage(const PItemIDList& pidl, TInterfaceId riid, std::unique_ptr<IUnknown_NRC>& out) = 0;
  // The low 16 bits of the result order the two lists (negative, zero or positive).
  virtual HRESULT CompareIDs(intptr_t lparam, const PItemIDList& pidl1, const PItemIDList& pidl2) = 0;
  virtual HRESULT CreateViewObject(QWidget* owner, TInterfaceId riid, std::unique_ptr<IUnknown_NRC>& out) = 0;
  // The attributes of Cidl items among RgfInOut; with no item, the folder's own requests (validation).
  virtual HRESULT GetAttributesOf(uint32_t cidl, const PItemIDList* pidl, uint32_t& rgfInOut) = 0;
  virtual HRESULT GetUIObjectOf(QWidget* owner, uint32_t cidl, const PItemIDList* pidl, TInterfaceId riid,
                                std::unique_ptr<IUnknown_NRC>& out) = 0;
  virtual HRESULT GetDisplayNameOf(const PItemIDList& pidl, uint32_t flags, TStrRet& name) = 0;
  virtual HRESULT SetNameOf(QWidget* owner, const PItemIDList& pidl, const QString& name, uint32_t flags,
                            PItemIDList* pidlOut) = 0;
  // Another owned object for the same folder.
  std::unique_ptr<IShellFolder_NRC> Clone();
};

class IShellFolder2_NRC : public IShellFolder_NRC {
 public:
  virtual HRESULT GetDefaultColumnState(uint32_t iColumn, uint32_t& csFlags) = 0;
  virtual HRESULT GetDetailsOf(const PItemIDList* pidl, uint32_t iColumn, TShColInfo& sd) = 0;
};

}  // namespace tavrino::rz
