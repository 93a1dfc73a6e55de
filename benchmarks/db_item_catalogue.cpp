// Saves a price list of 5,000 items as the item type editor's OK does (one
// unit of work: delete every row, insert the list in order) and reloads it
// as the editor does when it is shown; the same for the expenditure item
// catalogue. Prints the wall-clock times, with the processor time of the
// program beside them (the two differ when other programs share the
// processors) and the load average of the machine; the goal for a save is
// under 0.2 s, for a reload under 0.5 s.

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/DatabaseAccess.h"
#include "db/DatabaseCreation.h"
#include "db/ExpenditureItemCatalogue.h"
#include "db/ItemTypeCatalogue.h"
#include "db/server/ServerInstances.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ItemCount = 5000;
constexpr double SaveGoal = 0.2;
constexpr double ReloadGoal = 0.5;

// Wall-clock and processor time of one step.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_processor = std::clock();
    }
    double wall() const { return double(m_wall.nsecsElapsed()) / 1e9; }
    double processor() const { return double(std::clock() - m_processor) / CLOCKS_PER_SEC; }

private:
    QElapsedTimer m_wall;
    std::clock_t m_processor = 0;
};

QByteArray loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("unknown");
}

void report(const char *what, const Stopwatch &watch, double goal)
{
    const double time = watch.wall();
    std::printf("%-30s %.3f s (processor %.3f s, load average %s) - goal under %.1f s: %s\n", what, time,
                watch.processor(), loadAverage().constData(), goal, time < goal ? "met" : "NOT met");
}

// Times the save and the reload of a catalogue filled with `fill`; returns
// the rows read back.
template <typename Catalogue, typename Fill>
int saveAndReload(DatabaseHolder &holder, const char *name, Fill fill)
{
    Catalogue catalogue(holder);
    fill(catalogue);
    std::printf("%s, %d items:\n", name, catalogue.count());
    Stopwatch watch;
    catalogue.save();
    report("  save into the empty table", watch, SaveGoal);

    Catalogue reloaded(holder);
    watch.restart();
    reloaded.ReloadItems();
    report("  reload", watch, ReloadGoal);

    // Saving again replaces the 5,000 rows by 5,000 rows.
    watch.restart();
    reloaded.save();
    report("  save over the stored rows", watch, SaveGoal);
    return reloaded.count();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + u"/data"_s));
    QCoreApplication app(argc, argv);

    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    EnsureDefaultInstance();
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, settings.databaseName(), home.path() + u"/KalvoraDatabase.mdf"_s, 5);

    int rows = saveAndReload<ItemTypeCatalogue>(holder, "item type catalogue", [](ItemTypeCatalogue &catalogue) {
        for (int id = 1; id <= ItemCount; ++id) {
            catalogue.ListAddItem(id, u"Izrada fotografija 10 x 15, item "_s + QString::number(id), u"kom."_s,
                                  14.49 + id, id % 3 ? 20 : 7.5, u"C-"_s + QString::number(id));
        }
    });
    rows += saveAndReload<ExpenditureItemCatalogue>(
        holder, "expenditure item catalogue", [](ExpenditureItemCatalogue &catalogue) {
            for (int id = 1; id <= ItemCount; ++id)
                catalogue.ListAddItem(id, u"Papír 10 x 15, item "_s + QString::number(id), 16 + id, 27);
        });
    EmbeddedServer::shared().closeAll();
    return rows == 2 * ItemCount ? 0 : 1;
}
