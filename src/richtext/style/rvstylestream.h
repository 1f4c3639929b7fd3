#pragma once
// The style collections as the class library's component streaming stores them inside RVF: each style
// class lists its streamed properties here, with the defaults that decide what is written.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

#include "platform/base/componentstream.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyletemplate.h"

namespace tavrino::rv {

const TPropertyTable<TFontInfo>& FontInfoStreamProperties();
const TPropertyTable<TParaInfo>& ParaInfoStreamProperties();
const TPropertyTable<TRVListInfo>& ListInfoStreamProperties();
const TPropertyTable<TRVBooleanRect>& BooleanRectStreamProperties();

// A collection value (its first byte is the collection marker 14).
QByteArray WriteStyleCollection(const TFontInfos& styles);
QByteArray WriteStyleCollection(const TParaInfos& styles);
QByteArray WriteStyleCollection(const TRVListInfos& styles);

// Appends the styles of a collection value to styles. A malformed value raises EComponentStreamError or
// EDaruZadeError and leaves styles as they were; properties the classes do not know, and values that do
// not fit, are skipped and reported to onUnknown.
using TStreamWarning = std::function<void(const QString& message)>;
void ReadStyleCollection(QByteArrayView data, TFontInfos& styles, const TStreamWarning& onUnknown = {});
void ReadStyleCollection(QByteArrayView data, TParaInfos& styles, const TStreamWarning& onUnknown = {});
void ReadStyleCollection(QByteArrayView data, TRVListInfos& styles, const TStreamWarning& onUnknown = {});

// Style templates: the collection value, and its reading into a collection that is first cleared; the
// links are rebuilt (and broken ones dropped) after the read. A malformed value leaves the collection empty.
QByteArray WriteStyleTemplateCollection(const TRVStyleTemplateCollection& templates);
void ReadStyleTemplateCollection(QByteArrayView data, TRVStyleTemplateCollection& templates,
                                 const TStreamWarning& onUnknown = {});

// The enumeration names of the text and paragraph properties, in ordinal order.
std::span<const char* const> FontInfoPropertyNames();
std::span<const char* const> ParaInfoPropertyNames();

}  // namespace tavrino::rv
