/*
 * Converts each UTF-8 literal to GBK on every call, so callers get program text.
 */
#include "app/messages.h"

#include "platform/codepage.h"

namespace tavelloq {

Text InvalidInputMessage() {
    return platform::Utf8ToGbk("请检查输入的内容是否规范");
}
Text PageErrorMessage() {
    return platform::Utf8ToGbk("网页访问时出现错误");
}
Text LastImageMessage() {
    return platform::Utf8ToGbk("已经是最后一张图片了");
}

}  // namespace tavelloq
