/*
 * Holds the library's default interface texts as "NAME=text" lines and looks them up by name. The
 * constructor copies the table into ResStrings, and GetResStr searches that list from the top on
 * each call, so lines changed in ResStrings take effect at the next lookup. Names match regardless
 * of case, and the text is returned exactly as stored, including any "&" accelerator mark or
 * trailing space.
 */
#include "skin/data/storedskin.h"

namespace tavrino::skin {
namespace {

// The library's own English texts; "&" precedes the accelerator letter.
const char* const DefaultResStrings[] = {
    "MI_MINCAPTION=Mi&nimize", "MI_MAXCAPTION=Ma&ximize", "MI_CLOSECAPTION=&Close", "MI_RESTORECAPTION=&Restore",
    "MI_MINTOTRAYCAPTION=Minimize to &Tray", "MI_ROLLUPCAPTION=Ro&llUp", "MINBUTTON_HINT=Minimize",
    "MAXBUTTON_HINT=Maximize", "CLOSEBUTTON_HINT=Close", "TRAYBUTTON_HINT=Minimize to Tray",
    "ROLLUPBUTTON_HINT=Roll Up", "MENUBUTTON_HINT=System menu", "RESTORE_HINT=Restore", "EDIT_UNDO=Undo",
    "EDIT_COPY=Copy", "EDIT_CUT=Cut", "EDIT_PASTE=Paste", "EDIT_DELETE=Delete", "EDIT_SELECTALL=Select All",
    "MSG_BTN_YES=&Yes", "MSG_BTN_NO=&No", "MSG_BTN_OK=OK", "MSG_BTN_CANCEL=Cancel", "MSG_BTN_ABORT=&Abort",
    "MSG_BTN_RETRY=&Retry", "MSG_BTN_IGNORE=&Ignore", "MSG_BTN_ALL=&All", "MSG_BTN_NOTOALL=N&oToAll",
    "MSG_BTN_YESTOALL=&YesToAll", "MSG_BTN_HELP=&Help", "MSG_BTN_OPEN=&Open", "MSG_BTN_SAVE=&Save",
    "MSG_BTN_CLOSE=Close", "MSG_BTN_BACK_HINT=Go To Last Folder Visited", "MSG_BTN_UP_HINT=Up One Level",
    "MSG_BTN_NEWFOLDER_HINT=Create New Folder", "MSG_BTN_VIEWMENU_HINT=View Menu",
    "MSG_BTN_STRETCH_HINT=Stretch Picture", "MSG_FILENAME=File name:", "MSG_FILETYPE=File type:",
    "MSG_NEWFOLDER=New Folder", "MSG_LV_DETAILS=Details", "MSG_LV_ICON=Large icons", "MSG_LV_SMALLICON=Small icons",
    "MSG_LV_LIST=List", "MSG_PREVIEWSKIN=Preview", "MSG_PREVIEWBUTTON=Button",
    "MSG_OVERWRITE=Do you want to overwrite old file?", "MSG_CAP_WARNING=Warning", "MSG_CAP_ERROR=Error",
    "MSG_CAP_INFORMATION=Information", "MSG_CAP_CONFIRM=Confirm",
    "MSG_CAP_SHOWFLAG=Do not display this message again", "CALC_CAP=Calculator", "ERROR=Error",
    "COLORGRID_CAP=Basic colors", "CUSTOMCOLORGRID_CAP=Custom colors",
    "ADDCUSTOMCOLORBUTTON_CAP=Add to Custom Colors", "FONTDLG_COLOR=Color:", "FONTDLG_NAME=Name:",
    "FONTDLG_SIZE=Size:", "FONTDLG_HEIGHT=Height:", "FONTDLG_EXAMPLE=Example:", "FONTDLG_STYLE=Style:",
    "FONTDLG_SCRIPT=Script:", "DB_DELETE_QUESTION=Delete record?",
    "DB_MULTIPLEDELETE_QUESTION=Delete all selected records?",
    "NODISKINDRIVE=There is no disk in Drive or Drive is not ready", "NOVALIDDRIVEID=Not a valid Drive ID",
    "FLV_NAME=Name", "FLV_SIZE=Size", "FLV_TYPE=Type", "FLV_LOOKIN=Look in: ", "FLV_MODIFIED=Modified",
    "FLV_ATTRIBUTES=Attributes", "FLV_DISKSIZE=Disk Size", "FLV_FREESPACE=Free Space", "PRNDLG_NAME=Name:",
    "PRNDLG_PRINTER=Printer", "PRNDLG_PROPERTIES=Properties...", "PRNDLG_TYPE=Type:", "PRNDLG_STATUS=Status:",
    "PRNDLG_WHERE=Where:", "PRNDLG_COMMENT=Comment:", "PRNDLG_PRINTRANGE=Print range", "PRNDLG_COPIES=Copies",
    "PRNDLG_NUMCOPIES=Number of copies:", "PRNDLG_COLLATE=Collate", "PRNDLG_ALL=All", "PRNDLG_PAGES=Pages",
    "PRNDLG_SELECTION=Selection", "PRNDLG_PRINTTOFILE=Print to file", "PRNDLG_FROM=from:", "PRNDLG_TO=to:",
    "PRNDLG_ORIENTATION=Orientation", "PRNDLG_PAPER=Paper", "PRNDLG_PORTRAIT=Portrait",
    "PRNDLG_LANDSCAPE=Landscape", "PRNDLG_SOURCE=Source:", "PRNDLG_SIZE=Size:",
    "PRNDLG_MARGINS=Margins (millimeters)", "PRNDLG_MARGINS_INCHES=Margins (inches)", "PRNDLG_LEFT=Left:",
    "PRNDLG_RIGHT=Right:", "PRNDLG_TOP=Top:", "PRNDLG_BOTTOM=Bottom:",
    "PRNDLG_WARNING=There are no printers in your system!", "FIND_NEXT=Find next", "FIND_WHAT=Find what:",
    "FIND_DIRECTION=Direction", "FIND_DIRECTIONUP=Up", "FIND_DIRECTIONDOWN=Down", "FIND_MATCH_CASE=Match case",
    "FIND_MATCH_WHOLE_WORD_ONLY=Match whole word only", "FIND_REPLACE_WITH=Replace with:", "FIND_REPLACE=Replace",
    "FIND_REPLACE_All=Replace All", "FIND_REPLACE_CLOSE=Close", "MORECOLORS=More colors...", "AUTOCOLOR=Automatic",
    "CUSTOMCOLOR=Custom...", "DBNAV_FIRST=FIRST", "DBNAV_PRIOR=PRIOR", "DBNAV_NEXT=NEXT", "DBNAV_LAST=LAST",
    "DBNAV_INSERT=INSERT", "DBNAV_DELETE=DELETE", "DBNAV_EDIT=EDIT", "DBNAV_POST=POST", "DBNAV_CANCEL=CANCEL",
    "DBNAV_REFRESH=REFRESH",
};

}  // namespace

// AOwner becomes the Qt parent, so a non-null owner deletes this object along with itself.
TbsResourceStrData::TbsResourceStrData(QObject* AOwner) : QObject(AOwner) {
  // Decoded as Latin-1, so the table must stay within that character set; UTF-8 text placed there
  // would come out garbled. Table order is kept, which decides the winner if a name occurs twice.
  for (const char* line : DefaultResStrings) ResStrings << QString::fromLatin1(line);
}

// For "msg_btn_yes" and the line "MSG_BTN_YES=&Yes", the "=" is at index 11: the first 11
// characters match the name, and the text from index 12, "&Yes", is returned.
QString TbsResourceStrData::GetResStr(const QString& ResName) const {
  // The first match wins. A translation appended after the defaults would never be found, so the
  // existing line has to be replaced or the new one placed before it.
  for (const QString& line : ResStrings) {
    // Only the first "=" separates, so a text may contain further ones, but a name may not.
    const qsizetype eq = line.indexOf(u'=');
    // The whole name is compared, so "FIND_REPLACE" does not pick up "FIND_REPLACE_WITH". Ignoring
    // case also lets "FIND_REPLACE_ALL" find the entry spelled "FIND_REPLACE_All". Lines without
    // "=" are skipped.
    if (eq >= 0 && QStringView(line).left(eq).compare(ResName, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
  }
  // An unknown name gives an empty string, not an error, which isEmpty() cannot tell from an entry
  // that has nothing after its "=".
  return QString();
}

}  // namespace tavrino::skin
