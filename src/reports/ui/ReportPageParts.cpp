/*
 * Holds helpers that the Reporting and Charts pages share: a list-kind hint, a progress hookup for
 * long reads, loading the printing language with a warning, and an interval check. Each one is a
 * free function with no state of its own.
 */
#include "ReportPageParts.h"

#include "config/ProgramSettings.h"
#include "money/NumberFormat.h"
#include "shell/MessageBox.h"
#include "shell/ProgressWindow.h"

#include <QDateEdit>
#include <QLocale>

#include <memory>

using namespace Qt::Literals::StringLiterals;

QString DisplayListHint(const QString &listName)
{
    return u"Display %1 list (by interval if selected)."_s.arg(listName);
}

RowProgress ProgressWindowRows()
{
    // The begin, step and end callbacks share this one flag. It sits on the heap because the
    // callbacks outlive this function, and each copy of the returned RowProgress keeps it alive.
    auto shown = std::make_shared<bool>(false);
    // Begin records whether the window was started for this total, so that later steps touch the
    // window only when it is shown.
    return {[shown](int total, const QString &text) {
                *shown = progressWanted(total);
                if (*shown)
                    ProgressBegin(total, text);
            },
            [shown] {
                if (*shown)
                    ProgressStep();
            },
            [shown] {
                *shown = false;
                ProgressEnd();
            }};
}

PrintingLanguage LoadPrintingLanguage(const ProgramSettings &settings, QWidget *parent)
{
    // Without a chosen language, a default-constructed PrintingLanguage is returned and no file is
    // read.
    if (settings.printingLanguage().isEmpty())
        return PrintingLanguage();
    PrintingLanguage language = PrintingLanguage::fromFile(settings.printingLanguageFileName());
    // An incomplete language is still returned after the warning.
    if (!language.isComplete())
        MessageBox::warning(parent, language.problem());
    return language;
}

bool CheckReportInterval(QDate start, QDate end, QWidget *parent)
{
    // An equal start and end passes, which makes a single-day interval. For example, a start of 10
    // Mar and an end of 9 Mar gives a warning showing both dates and returns false.
    if (end >= start)
        return true;
    const QString format = ShortDateFormat(QLocale());
    MessageBox::warning(parent, u"The interval ends ("_s + QLocale().toString(end, format)
                                    + u") before it starts ("_s + QLocale().toString(start, format)
                                    + u"). Please choose an end date on or after the start date."_s);
    return false;
}
