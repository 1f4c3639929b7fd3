/*
 * Turns the error code of a card's reply into a message in the user's language by passing a fixed
 * text key to LangText. Codes 1 to 18 have their own keys and every other value shares the generic
 * one.
 */
#include "protocol/base/carderror.h"

#include "platform/system/dmservices.h"

namespace tavrino {

QString CardErrorText(int Code) {
  // TPackStream::ParseReply reads the code from a single byte and takes 0 as success. Zero has no
  // text of its own and would come out as an unknown error, so test for success before asking for
  // a text.
  switch (Code) {
    case 1: return LangText(QStringLiteral("提示框/指令错误"));
    case 2: return LangText(QStringLiteral("提示框/包长度错误"));
    case 3: return LangText(QStringLiteral("提示框/参数设置超范围"));
    case 4: return LangText(QStringLiteral("提示框/节目编号错误"));
    case 5: return LangText(QStringLiteral("提示框/节目时段错误"));
    case 6: return LangText(QStringLiteral("提示框/节目分区错误"));
    case 7: return LangText(QStringLiteral("提示框/节目属性错误"));
    case 8: return LangText(QStringLiteral("提示框/节目属性地址错误"));
    case 9: return LangText(QStringLiteral("提示框/节目属性不存在"));
    case 10: return LangText(QStringLiteral("提示框/不一致"));
    case 11: return LangText(QStringLiteral("提示框/播放项指示超范围"));
    case 12: return LangText(QStringLiteral("提示框/播放项地址重复"));
    case 13: return LangText(QStringLiteral("提示框/播放项地址保存错误"));
    case 14: return LangText(QStringLiteral("提示框/播放项过大"));
    case 15: return LangText(QStringLiteral("提示框/数据包号错误"));
    case 16: return LangText(QStringLiteral("提示框/数据包已存在"));
    case 17: return LangText(QStringLiteral("提示框/升级包错误"));
    case 18: return LangText(QStringLiteral("提示框/储蓄空间已满"));
    default: return LangText(QStringLiteral("提示框/未知错误"));
  }
}

}  // namespace tavrino
