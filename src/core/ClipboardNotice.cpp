/*
 * Shows a notice once, gated by a stored flag.
 */
#include "core/ClipboardNotice.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "store/SettingKeys.h"

namespace lumarick {

bool tellFocusOnlyClipboard(Settings& settings, Prompt& prompt)
{
    if (settings.focusOnlyClipboardTold())
        return false;
    prompt.ask(kFocusOnlyClipboardText, Prompt::Icon::Information, Prompt::Buttons::Ok,
               kFocusOnlyClipboardTitle);
    // Written only after the modal box returns, so a program ended before that shows it again.
    settings.writeFocusOnlyClipboardTold();
    return true;
}

} // namespace lumarick
