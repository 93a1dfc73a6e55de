// Fills a shown, sortable list with 100,000 rows of 21 text columns and sorts
// it by a text column and by an integer column, printing each time.
// Runs offscreen unless a platform is chosen with QT_QPA_PLATFORM.

#include "shell/ListerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int rowCount = 100000;
constexpr int columnCount = 21;

// Builds one header per column of the data that makeRows produces, so the count here has to stay
// at columnCount. The first three columns are text, integer and decimal, which gives the sorts
// below one column of each kind. The other 18 are text columns named "Field 3" to "Field 20".
QList<ListerColumn> benchmarkColumns()
{
    QList<ListerColumn> columns;
    columns.append({QStringLiteral("Customer"), ListerColumnKind::Text, 160});
    columns.append({QStringLiteral("ID"), ListerColumnKind::Integer, 60});
    columns.append({QStringLiteral("Amount"), ListerColumnKind::Decimal, 80});
    for (int column = 3; column < columnCount; ++column)
        columns.append({QStringLiteral("Field ") + QString::number(column), ListerColumnKind::Text, 70});
    return columns;
}

// Joins 2 to 4 syllables, since bounded(3) yields 0 to 2. Some syllables start with a capital and
// some carry accents, so the text sort meets both cases and characters outside ASCII. The syllable
// index bound of 12 must match the size of the table.
QString randomWord(QRandomGenerator &random)
{
    static const QString syllables[] = {
        QStringLiteral("ka"), QStringLiteral("Lor"), QStringLiteral("mi"), QStringLiteral("Sze"),
        QStringLiteral("ba"), QStringLiteral("Tó"), QStringLiteral("ne"), QStringLiteral("Vu"),
        QStringLiteral("ri"), QStringLiteral("Gyö"), QStringLiteral("pa"), QStringLiteral("Ha")};
    QString word;
    const int length = 2 + random.bounded(3);
    for (int i = 0; i < length; ++i)
        word += syllables[random.bounded(12)];
    return word;
}

// The fixed seed gives the same rows on every run, so timings from different runs compare the same
// data.
QList<QStringList> makeRows()
{
    QRandomGenerator random(20240229);
    QList<QStringList> rows;
    rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QStringList cells;
        cells.reserve(columnCount);
        cells.append(randomWord(random) + QLatin1Char(' ') + randomWord(random));
        // Column 1 holds a whole number from 1 to 999,999 as text.
        cells.append(QString::number(random.bounded(1, 1000000)));
        // bounded(100000) / 100.0 gives 0.00 to 999.99, for example 12345 becomes 123.45. The
        // default locale formats it, so the decimal separator is the locale's.
        cells.append(QLocale().toString(random.bounded(100000) / 100.0, 'f', 2));
        for (int column = 3; column < columnCount; ++column)
            cells.append(randomWord(random));
        rows.append(std::move(cells));
    }
    return rows;
}

// Runs step, then handles the events it left queued, so deferred layout or paint work counts in
// the returned milliseconds.
template<typename Step>
qint64 timed(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    return timer.elapsed();
}

void report(const char *what, qint64 milliseconds)
{
    std::printf("%-48s %7lld ms\n", what, static_cast<long long>(milliseconds));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    ListerView list(QStringLiteral("ListViewBenchmark"));
    list.setColumns(benchmarkColumns());
    list.setSortable(true);
    SetListerColumnOrder(&list);
    SetListerHeaderFont(&list, QStringLiteral("Tahoma"), 8);
    list.resize(1280, 800);
    list.show();
    // Lets the show and the first layout finish, so the first timed step does not pay for them.
    QCoreApplication::processEvents();

    std::printf("%d rows x %d columns, platform %s\n", rowCount, columnCount,
                qPrintable(QGuiApplication::platformName()));

    QList<QStringList> rows;
    report("make the row texts (not part of the fill)", timed([&] { rows = makeRows(); }));
    // Copying the outer list and then detaching each row leaves copy with row lists that are not
    // shared with rows. rows is moved into the model below, and copy is used later for the
    // row-by-row fill.
    QList<QStringList> copy = rows;
    for (QStringList &cells : copy)
        cells.detach();

    // rows is moved into the model here. repaint() paints at once rather than scheduling a paint,
    // so the paint falls inside the timed span.
    report("fill in one batch (appendRows) and paint",
           timed([&] { list.listerModel()->appendRows(std::move(rows)); list.viewport()->repaint(); }));
    // Each pair of steps clicks the same column twice. The labels assume the second click reverses
    // the order.
    report("sort by text column 0 ascending and paint",
           timed([&] { list.columnClick(0); list.viewport()->repaint(); }));
    report("sort by text column 0 descending and paint",
           timed([&] { list.columnClick(0); list.viewport()->repaint(); }));
    report("sort by integer column 1 ascending and paint",
           timed([&] { list.columnClick(1); list.viewport()->repaint(); }));
    report("sort by integer column 1 descending and paint",
           timed([&] { list.columnClick(1); list.viewport()->repaint(); }));
    report("sort by decimal column 2 ascending and paint",
           timed([&] { list.columnClick(2); list.viewport()->repaint(); }));
    // The texts are read after the decimal sort, so the two timings below start from rows ordered
    // by column 2.
    const QStringList names = list.listerModel()->columnTexts(0);
    const QStringList ids = list.listerModel()->columnTexts(1);
    // The order that ListerSortOrder returns is thrown away. Only the ordering itself is timed
    // here, without rearranging the model or painting.
    report("of which: order by text column 0 alone", timed([&] {
               ListerSortOrder(names, ListerColumnKind::Text, true);
           }));
    report("of which: order by integer column 1 alone", timed([&] {
               ListerSortOrder(ids, ListerColumnKind::Integer, true);
           }));
    // Selects the middle row first. The row that is looked for, the last one, is then a different
    // row.
    list.selectRow(rowCount / 2);
    // list.text() is called inside the timed lambda, so reading the identifier counts in the time.
    report("re-select the last row's identifier",
           timed([&] { ReSelectListerRow(&list, list.text(rowCount - 1, 1)); }));
    report("clear", timed([&] { list.listerModel()->clear(); list.viewport()->repaint(); }));
    // Each row of copy is moved into the model, so copy is spent after this step.
    report("fill row by row (appendRow) and paint", timed([&] {
               for (QStringList &cells : copy)
                   list.listerModel()->appendRow(std::move(cells));
               list.viewport()->repaint();
           }));
    return 0;
}
