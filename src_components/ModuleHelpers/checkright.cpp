// The right check with the system's one refusal message.
#include "checkright.h"

#include "messagebox.h"

namespace {
const char kNoRight[] = "对不起，您无此权限!";
const char kRightCheckCaption[] = "权限检查";
} // namespace

int CheckRight(PFN_BUS_SEND busSend, int right, bool showMessage)
{
    // Starts at 0, so a null bus ends as a refusal too.
    int32_t held = 0;
    if (busSend)
        BusSend<PM_RIGHT_CHECK>(busSend, right, &held);
    // Any nonzero answer passes without a box; a refusal returns 0 whether or not it was shown.
    if (held == 0 && showMessage)
        ShowMessageBox(QString::fromUtf8(kNoRight), QString::fromUtf8(kRightCheckCaption), QMessageBox::Ok,
                       QMessageBox::Information);
    return held;
}
