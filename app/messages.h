#pragma once
// The program's messages to the user, in the program's code page.

#include "platform/text_types.h"

namespace tavelloq {

Text InvalidInputMessage();  // "请检查输入的内容是否规范"
Text PageErrorMessage();     // "网页访问时出现错误"
Text LastImageMessage();     // "已经是最后一张图片了"

}  // namespace tavelloq
