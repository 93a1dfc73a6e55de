/*
 * Checks ContentCategoriesStore and the dialog's suggestion helpers against one database made on
 * the embedded server. initTestCase creates the "Suggestions" database and points the shared
 * settings at it, so every test function reads and writes the same categories. Qt runs the slots
 * in declaration order, so the second test sees the two names the first one added.
 */
#include "TestEnvironment.h"

#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/ContentCategoriesStore.h"
#include "db/DatabaseCreation.h"
#include "db/SchemaStatements.h"
#include "db/server/ServerInstances.h"

#include <QDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The Add Category dialog's suggestions on the real embedded server.
class TestContentCategoriesStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EnsureDefaultInstance());
        m_settings.setDataFolder(QDir::homePath() + u"/Store Data/"_s);
        DatabaseHolder holder(m_settings);
        // The database is made with an initial size of 5, and only then do the settings name it,
        // so each store below opens it through m_settings.
        CreateProgramDatabase(holder, u"Suggestions"_s, m_settings.dataFolder() + u"Suggestions.mdf"_s, 5);
        m_settings.setDatabaseName(u"Suggestions"_s);
    }

    void readsInNameOrderAndAdds()
    {
        ContentCategoriesStore store(m_settings);
        QStringList defaults = SchemaStatements::defaultCategories();
        // Categories() is expected in case-insensitive name order, so the defaults are sorted the
        // same way before comparing.
        defaults.sort(Qt::CaseInsensitive);
        QCOMPARE(store.Categories(), defaults);
        store.AddCategory(u"Album proofs"_s);
        store.AddCategory(u"árvíztűrő"_s);
        const QStringList names = store.Categories();
        QCOMPARE(names.size(), SchemaStatements::defaultCategories().size() + 2);
        QCOMPARE(names.first(), u"Album proofs"_s);
        QVERIFY(names.contains(u"árvíztűrő"_s));
    }

    void failuresReachTheCaller()
    {
        ContentCategoriesStore store(m_settings);
        // The column is unique: the same name a second time is refused.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, store.AddCategory(u"Drafts"_s));
        // A 256-character name is refused as well, also as a DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, store.AddCategory(QString(256, u'x')));

        // The dialog swallows them and goes on with what it had.
        QCOMPARE(LoadCategorySuggestions(&store, {u"New category"_s}), store.Categories());
        // A failed add comes back as false instead of an exception. The read above succeeded, so
        // the helper returned the store's list, not the list it was passed.
        QVERIFY(!RememberCategorySuggestion(&store, QString(256, u'x'), {}));

        // Settings for the same computer but naming a database that does not exist, so every call
        // on this store fails.
        ProgramSettings elsewhere{ProgramSettings::Environment{ComputerName(), QString()}};
        elsewhere.setDatabaseName(u"NoSuchDatabase"_s);
        ContentCategoriesStore down(elsewhere);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, down.Categories());
        // When reading fails, the helper returns the list it was given, unchanged.
        QCOMPARE(LoadCategorySuggestions(&down, {u"Drafts"_s, u"Published"_s}),
                 QStringList({u"Drafts"_s, u"Published"_s}));
        QVERIFY(!RememberCategorySuggestion(&down, u"Weddings"_s, {}));
    }

private:
    ProgramSettings m_settings{ProgramSettings::Environment{ComputerName(), QString()}};
};

KALVORA_TEST_GUILESS_MAIN(TestContentCategoriesStore)
#include "tst_ContentCategoriesStore.moc"
