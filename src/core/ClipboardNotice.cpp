#include "core/ClipboardNotice.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "store/SettingKeys.h"

namespace lumarick {

bool tellFocusOnlyClipboard(Settings& settings, Prompt& prompt)
{
    if (settings.isOn(store::keys::FocusOnlyClipboardTold))
        return false;
    prompt.ask(kFocusOnlyClipboardText, mb::OK | mb::Information, kFocusOnlyClipboardTitle);
    settings.writeSetting(store::keys::FocusOnlyClipboardTold, QStringLiteral("1"));
    return true;
}

} // namespace lumarick
