/*
 * Turns the compiled-in version text into the text the program shows: trimmed, or "Unknown
 * version" when nothing remains.
 */
#include "Version.h"

QString ProgramVersionText(const char *compiledVersion)
{
    const QString version = compiledVersion ? QString::fromUtf8(compiledVersion).trimmed() : QString();
    return version.isEmpty() ? QStringLiteral("Unknown version") : version;
}

QString ProgramVersionText()
{
#ifdef KALVORA_VERSION_TEXT
    return ProgramVersionText(KALVORA_VERSION_TEXT);
#else
    return ProgramVersionText(nullptr);
#endif
}
