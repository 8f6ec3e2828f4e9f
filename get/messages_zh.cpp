/*
 * Returns the Chinese wording for a message as a view of a string literal, chosen by one switch.
 * The numbers in braces are places for arguments: {1} takes the first string in the list given to
 * Say and {2} the second, so a sentence may put them in another order but must keep their numbers.
 * Several texts are fragments that Reporter appends to others, which is why some begin with a
 * full-width comma or colon. Reporter::Line adds the newline itself and turns control characters
 * into "?", so a text that goes through it has to stay on one line.
 */
#include "get/messages.h"

namespace tavelloq::get {

// The views point at literals, which live as long as the program, so a caller may keep them; a
// text put together at run time could not be returned this way. The switch has no default label,
// which lets a compiler that checks enumerations warn when a message has no case here.
std::string_view ChineseText(Message message) {
    switch (message) {
        case Message::Usage:
            // Adjacent literals join with nothing between them, so only \n ends a printed line:
            // the piece that stops after "5（只要第 5 " and the one that follows it print as one line.
            // The descriptions line up by terminal columns, where a Chinese character takes two.
            // Unlike the other texts, this one carries its own final newline.
            return "用法：tavelloq-get [选项] 图集...\n"
                   "把每个图集（图集编号，如 3186，或页面地址，如 PAGE_BASE/item/3186.html；\n"
                   "\"-\" 表示从标准输入逐行读取）的全部图片保存为\n"
                   "DIR/Murevo/<图集标题>/<页码>.<类型>，每秒一页。文件已存在的页面会跳过，\n"
                   "所以再次运行会从上次停下的地方继续。\n"
                   "\n"
                   "选项：\n"
                   "  -o, --output DIR      保存到 DIR 下（默认：当前文件夹）\n"
                   "  -i, --input-file FILE 也从 FILE 读取图集，每行一个（跳过空行和以 # 开头\n"
                   "                        的行；- 表示标准输入）；可以多次给出\n"
                   "      --overwrite       重新获取每一页并替换文件\n"
                   "      --retries N       失败的页面或图片再请求 N 次（默认 2），每次等待\n"
                   "                        更久，或按网站要求的时间等待\n"
                   "      --pace SECONDS    每页之后的停顿秒数（默认 1；0 为不停顿）\n"
                   "      --range PAGES     每个图集只保存这些页：3-10（第 3 到 10 页）、\n"
                   "                        3-（第 3 页到最后）、-10（第 1 到 10 页）、5（只要第 5 "
                   "页）\n"
                   "      --jpg-names       像窗口程序那样把每个文件命名为 N.jpg，\n"
                   "                        而不按图片类型命名（N.png、N.gif……）\n"
                   "      --archive FILE    跳过 FILE 中列出的每个图集（不发请求），并把每个\n"
                   "                        完整保存的图集加入其中\n"
                   "      --write-info      在每个图集的图片旁写入 info.json：图集、每页的\n"
                   "                        地址和文件\n"
                   "  -q, --quiet           只报告错误和失败的页面\n"
                   "      --json            在标准输出上报告，每个事件一个 JSON 对象\n"
                   "      --list            列出每个图集的标题、图片数和页面地址；不下载\n"
                   "      --page-base URL   网站的页面主机（默认：{1}）\n"
                   "      --image-base URL  网站的图片主机（默认：{2}）\n"
                   "      --proxy URL       所有请求都经过 http:// 代理 URL（\"\"：不用代理）；\n"
                   "                        不给出时按 curl 的方式使用环境变量 http_proxy、\n"
                   "                        https_proxy、ALL_PROXY 和 no_proxy\n"
                   "      --timeout SECONDS 请求超过 SECONDS 秒即放弃（默认：页面 60，图片 300）\n"
                   "      --limit-rate RATE 平均每秒最多 RATE 字节（k：1024，M：1024*1024；\n"
                   "                        如 200k）\n"
                   "      --user-agent TEXT 每个请求都以 TEXT 作为 User-Agent\n"
                   "      --no-config       不读取默认设置文件\n"
                   "  -h, --help            显示本说明\n"
                   "  -V, --version         显示版本\n"
                   "\n"
                   "默认设置文件：$XDG_CONFIG_HOME/tavelloq（否则 ~/.config/tavelloq；Windows 上\n"
                   "为 %APPDATA%\\Tavelloq）中的 get.conf，每行一个长选项，写法与命令行相同\n"
                   "（--retries 5；值是该行其余部分）；以 # 开头的行是注释。命令行优先于它。\n"
                   "\n"
                   "退出状态：0 每页都已保存或已存在；1 有页面失败；2 用法错误、图集未能\n"
                   "加载或输出文件夹无法创建；3 提前停止：有文件无法写入（摘要列出未尝试的\n"
                   "部分）；130 被 Ctrl-C 中断，143 被 SIGTERM 中断，129 被 SIGHUP 中断\n"
                   "（再次运行即可继续）。\n"
                   "\n"
                   "示例：\n"
                   "  tavelloq-get -o ~/Pictures 3186 7284   把两个图集保存到 ~/Pictures 下\n"
                   "  tavelloq-get -i wanted.txt --retries 5 --json > events.jsonl\n"
                   "                                         列表中的每个图集，以 JSON 事件报告\n"
                   "  tavelloq-get --range 1-3 --pace 0 42   立即获取前三页\n";
        case Message::TryHelp:
            return "运行 \"tavelloq-get --help\" 查看更多信息。";
        case Message::NoGalleryGiven:
            return "没有给出图集";
        case Message::NoGalleryInInput:
            return "没有给出图集（标准输入中没有）";
        case Message::UnknownOption:
            return "未知选项 \"{1}\"";
        case Message::AmbiguousOption:
            return "选项 \"{1}\" 有歧义（{2}）";
        case Message::OptionTakesNoValue:
            return "{1} 不接受值";
        case Message::OptionNeedsValue:
            return "{1} 需要一个值";
        case Message::OutputNeedsFolder:
            return "--output 需要一个文件夹";
        case Message::InputFileNeedsFile:
            return "--input-file 需要一个文件（或用 - 表示标准输入）";
        case Message::RetriesRefused:
            // The bounds are written into the text, not passed as arguments, so they have to
            // change together with the check that refuses the value.
            return "--retries 接受 0 到 100 的整数，而不是 \"{1}\"";
        case Message::PaceRefused:
            return "--pace 接受 0 到 3600 的秒数（如 1 或 0.5），而不是 \"{1}\"";
        case Message::TimeoutRefused:
            // Zero is excluded here, while the text for --pace includes it.
            return "--timeout 接受大于 0、最多 86400 的秒数（如 30 或 2.5），而不是 \"{1}\"";
        case Message::LimitRateRefused:
            return "--limit-rate 接受每秒字节数（如 200k 或 1.5M；0 为不限制），而不是 \"{1}\"";
        case Message::RangeRefused:
            return "--range 接受 3-10、3-、-10 或 5 这样的页码（起始页不在结束页之后），"
                   "而不是 \"{1}\"";
        case Message::UserAgentNotOneLine:
            return "--user-agent 必须只有一行";
        case Message::SiteBaseRefused:
            // Only punctuation and places: the wording comes wholly from the arguments, and the
            // last one continues the sentence after the quoted value.
            return "{1} \"{2}\" {3}";
        case Message::NotAnHttpAddress:
            return "不是 http:// 或 https:// 地址";
        case Message::NamesNoHost:
            return "没有指明主机";
        case Message::NotSchemeAndHost:
            return "必须是协议加主机（可带端口），不能带路径";
        case Message::ProxyRefused:
            // The reason follows the quoted value directly, so the proxy reasons below start with
            // their verb and have no subject.
            return "--proxy \"{1}\" {2}";
        case Message::ProxyNotHttp:
            return "不是 http:// 代理（请求只能使用这种代理）";
        case Message::ProxyNotHostAndPort:
            return "必须是主机加可选的端口（不能带用户名、密码或路径）";
        case Message::ProxyPortOutOfRange:
            return "没有 1 到 65535 之间的端口";
        case Message::ProxyOfVariableRefused:
            // ProxyRulesOf passes the value, the variable's name and the reason in that order.
            // Chinese names the variable first, hence {2} before {1}.
            return "{2} 中的代理 \"{1}\" {3}";
        case Message::ArchiveNeedsFile:
            return "--archive 需要一个文件";
        case Message::CannotReadInputFile:
            return "无法读取输入文件 {1}";
        case Message::CannotReadDefaultsFile:
            return "无法读取默认设置文件 {1}（--no-config：不读取）";
        case Message::DefaultsLineNotAnOption:
            return "不是长选项（如 --retries 5）：\"{1}\"";
        case Message::GalleryInto:
            // {2} arrives as a counted phrase such as "12 页", so no unit stands beside it.
            return "{1}：{2}，保存到 {3}";
        case Message::GallerySkippedLine:
            return "{1}：已跳过（{2}）";
        case Message::WaitingForFolder:
            return "{1}：正在等待另一个保存到 {2} 的 tavelloq-get";
        case Message::PageSaved:
            // {2} is the page with the total, as in "3/12", and {4} a size that already has its
            // unit.
            return "{1} 第 {2} 页：已保存 {3}（{4}）";
        case Message::PageAlreadyThere:
            return "{1} 第 {2} 页：已存在（{3}）";
        case Message::PageFailed:
            return "{1} 第 {2} 页：失败：{3}";
        case Message::PageAgainIn:
            // Here {2} is the bare page number, without the total. {4} is a plain number such as
            // 1.5, so the unit is part of the text.
            return "{1} 第 {2} 页：{3}，{4} 秒后重试";
        case Message::ProgressPages:
            // Starts with the colon because DrawProgress puts the gallery's name right in front of
            // it.
            return "：{1}/{2} 页，{3}";
        case Message::ProgressLeft:
            // {1} is a finished text from one of the duration messages, unit included.
            return "，还剩 {1}";
        case Message::ProgressFailed:
            return "，{1} 页失败";
        case Message::ProgressAgainIn:
            // Has no leading comma, since DrawProgress sets this note in parentheses.
            return "第 {1} 页 {2} 秒后重试";
        case Message::DurationSeconds:
            return "{1} 秒";
        case Message::DurationMinutes:
            return "{1} 分 {2} 秒";
        case Message::DurationHours:
            return "{1} 小时 {2} 分";
        case Message::PageCountOne:
            // Chinese nouns do not change with the number, so both forms read alike. Both cases
            // must still exist, because Quantity picks one by the count and would get an empty
            // text for the other.
            return "{1} 页";
        case Message::PageCountMany:
            return "{1} 页";
        case Message::GalleryCountOne:
            return "{1} 个图集";
        case Message::GalleryCountMany:
            return "{1} 个图集";
        case Message::AllPagesThereOne:
            return "{1}：全部 {2} 页都已存在";
        case Message::AllPagesThereMany:
            return "{1}：全部 {2} 页都已存在";
        case Message::GallerySummary:
            return "{1}：已保存 {2}（{3}），已存在 {4}，失败 {5}";
        case Message::NotDoneInterrupted:
            return "，{1} 页未完成（被中断）";
        case Message::NotTriedStopped:
            // {1} counts the pages left and {2} names them, as in "7-10", or "7" for a single
            // page.
            return "，{1} 页未尝试（第 {2} 页：运行已停止）";
        case Message::FailedPagesList:
            // The two leading spaces set the list under the summary line printed just before it.
            return "  失败的页面：{1}";
        case Message::InterruptedRunAgain:
            return "已中断：再次运行同一命令即可获取其余部分";
        case Message::RunSummary:
            return "全部：{1}，已保存 {2}，已存在 {3}，失败 {4}";
        case Message::GalleriesNotLoaded:
            // {1} already holds number and unit, so with two galleries this reads "，2 个图集未能加载".
            // The next two fragments work the same way.
            return "，{1}未能加载";
        case Message::GalleriesInArchive:
            return "，{1}已在存档中";
        case Message::GalleriesNotTried:
            return "，{1}未尝试";
        case Message::NotTriedList:
            return "  未尝试：{1}";
        case Message::CannotReadArchive:
            return "无法读取存档 {1}";
        case Message::CannotWriteFile:
            return "无法写入 {1}：请检查该文件夹是否可写、是否还有空间";
        case Message::CannotAddToArchive:
            return "无法添加到存档 {1}：请检查它是否可写、磁盘是否还有空间";
        case Message::OutputFolderIsAFile:
            return "无法使用输出文件夹 {1}：它是文件，不是文件夹";
        case Message::CannotCreateOutputFolder:
            return "无法创建输出文件夹 {1}：{2}";
        case Message::FolderCannotBeMadeHere:
            return "无法在此处创建";
        case Message::LevelTakesNoFolder:
            return "{1} 中无法创建新文件夹（请检查其权限）";
        case Message::LevelIsAFile:
            return "{1} 是文件，不是文件夹";
        case Message::CannotWriteOutputFolder:
            return "无法写入输出文件夹 {1}：请检查其权限，或用 -o 选择其他文件夹";
        case Message::CannotWriteFolder:
            return "无法写入文件夹 {1}：请检查它是否可写、是否还有空间";
        case Message::CannotCreateFolder:
            return "无法创建文件夹 {1}：请检查输出文件夹是否可写";
    }
    // Reached for a value that matches no case; without it the function would end without a
    // result, which is undefined. The view is empty and its data pointer null, so it must be used
    // by its length and not as a C string.
    return {};
}

}  // namespace tavelloq::get
