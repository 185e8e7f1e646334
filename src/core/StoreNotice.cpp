/*
 * Words the message for a store file that can't be used: reasonText() supplies the cause and
 * storeUnusableText() sets it into the full sentence. An empty result means there is nothing to
 * show, so callers check for it first.
 */
#include "core/StoreNotice.h"

namespace lumarick {

namespace {

// Why the file cannot be used, in the user's words; empty when there is nothing to tell.
QString reasonText(store::OpenFailure reason)
{
    using store::OpenFailure;
    // There is no default case, which lets the compiler warn when a new OpenFailure value lacks
    // its text.
    switch (reason) {
    case OpenFailure::NotADatabase:
        return QStringLiteral("the file is not a database");
    case OpenFailure::ForeignDatabase:
        return QStringLiteral("the file is the database of another program");
    case OpenFailure::Unreadable:
        return QStringLiteral("the file or its folder can't be read or written");
    case OpenFailure::Refused:
        return QStringLiteral("the security rules refuse the file or its folder");
    case OpenFailure::None:
    case OpenFailure::Held:
        break;
    }
    return {};
}

} // namespace

QString storeUnusableText(store::OpenFailure reason, const QString& file)
{
    const QString why = reasonText(reason);
    if (why.isEmpty())
        return {};
    // Both values go into a single arg() call, so a "%2" within the file's name stays as it is;
    // chained calls would replace it.
    return QStringLiteral("Sorry, but Lumarick can't use the file \"%1\" to store its Entries and Settings, "
                          "because %2. Lumarick runs on, but nothing you copy, add or change will be kept "
                          "until that file is moved away. Lumarick leaves the file untouched; once it is "
                          "gone, Lumarick starts a new store by itself and keeps your work in it.")
        .arg(file, why);
}

} // namespace lumarick
