#pragma once
// The table of custom border patterns in "SysParams.db", section "CustomBorder": one entry a pattern,
// keys 1 .. n, values the patterns' bit-plane streams as spaced hex. A border list's item i stands for
// the section's entry i (item 0 is "no border").
#include <QImage>
#include <QString>
#include <QStringList>

namespace tavrino {

inline constexpr const char* kSysParamsFile = "SysParams.db";
inline constexpr const char* kCustomBorderSection = "CustomBorder";

// The pattern text of a bitmap: its bit planes (as many as its colours need), uncropped, as hex.
QString BitmapToBorderText(const QImage& ABitmap);
// Appends a pattern unless the table holds it already (false then, and nothing is written).
bool AddCustomBorderRow(const QString& AText);
// Replaces the pattern of entry AIndex (from 1), keeping its key; false for an index outside the
// table, and nothing is written.
bool ReplaceCustomBorderRow(const QString& AText, int AIndex);
// The section's entries become the patterns, keys 1 .. n in their order; the rest of the file stays.
void RewriteCustomBorderSection(const QStringList& APatterns);
// A user without a table of their own gets a copy of the shipped one, a few patterns to start from
// (without it the border lists would offer nothing to edit). An existing table is never touched.
void ProvideStarterBorderTable();

}  // namespace tavrino
