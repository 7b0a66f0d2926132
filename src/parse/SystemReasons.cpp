#include "parse/SystemReasons.h"

#include <cerrno>
#include <string_view>

namespace tarvel {
namespace {

struct TReasonRow {
  int error;
  std::string_view reason;
};

constexpr TReasonRow kReasons[] = {
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "操作が許可されていません"},
    {ENOENT, "ファイルが見つかりません"},
    {ENOTDIR, "パスの途中がフォルダではありません"},
    {EISDIR, "フォルダです"},
    {ENOSPC, "ディスクがいっぱいです"},
    {EDQUOT, "ディスクの使用量の上限に達しました"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ELOOP, "シンボリックリンクが多すぎます"},
    {EEXIST, "ファイルがすでに存在します"},
    {EBUSY, "ファイルが使用中です"},
    {ETXTBSY, "ファイルが使用中です"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {ENOMEM, "メモリが足りません"},
    {EFBIG, "ファイルが大きすぎます"},
    {EIO, "入出力エラーが発生しました"},
    {ENXIO, "デバイスがありません"},
    {ENODEV, "デバイスがありません"},
    {EXDEV, "別のファイルシステムです"},
    {EINVAL, "無効な操作です"},
    {EAGAIN, "一時的に使用できません"},
    {ESTALE, "ネットワーク上のファイルが無効になりました"},
};

}  // namespace

std::string SystemReason(int error) {
  for (const TReasonRow& row : kReasons)
    if (row.error == error) return std::string(row.reason);
  return "システムエラー (" + std::to_string(error) + ")";
}

}  // namespace tarvel
