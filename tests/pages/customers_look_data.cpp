// Fills the program's default database in the current home with 30
// customers, one of them with a name of 255 characters, and lets the
// program list all customers at start: for looking at the Customers page
// under Xvfb (LOOK_HOME=<home> tools/look.sh ...). Usage:
//   HOME=<home> customers_look_data <program file>
#include "config/IniFile.h"
#include "config/ProgramSettings.h"
#include "config/SettingsFile.h"
#include "db/CustomersStore.h"
#include "db/DatabaseCreation.h"
#include "db/server/ServerInstances.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: customers_look_data <program file>\n");
        return 2;
    }
    ProgramSettings settings(ProgramSettings::Environment{ComputerName(), QString()});
    QDir().mkpath(settings.dataFolder());
    EnsureDefaultInstance();
    DatabaseHolder holder(settings);
    CreateProgramDatabase(holder, settings.databaseName(), settings.dataFolder() + u"KalvoraDatabase.mdf"_s, 5);

    CustomersStore store(settings);
    const QStringList names{u"Anna Kovács"_s, u"Béla Nagy"_s, u"Cecília Tóth"_s, u"Dávid Szabó"_s,
                            u"Erzsébet Horváth"_s, u"Ferenc Varga"_s, u"Gábor Kiss"_s, u"Hajnalka Molnár"_s};
    for (int i = 0; i < 30; ++i) {
        TCustomerInfo c;
        c.Name = i == 3 ? QString(u"Studio Ő "_s + QString(246, u'W'))
                        : QString(names.at(i % names.size()) + u' ' + QString::number(i));
        c.CompanyName = u"Fényes Fotó Kft."_s;
        c.ContactName = u"Kovács Béla"_s;
        c.Address = u"Fő utca "_s + QString::number(i + 1) + u'.';
        c.City = u"Győr"_s;
        // Postal codes of other countries, as typed.
        c.PostalCode = i == 0 ? u"BS1 4RN"_s : (i == 1 ? u"01067"_s : QString::number(9021 + i));
        c.State = u"Győr-Moson-Sopron"_s;
        c.ShipAddress = c.Address;
        c.ShipCity = c.City;
        c.ShipPostalCode = c.PostalCode;
        c.ShipState = c.State;
        c.Telephone = u"+36 96 123 4"_s + QString::number(10 + i);
        c.Mobile = u"+36 30 765 43"_s + QString::number(10 + i);
        c.Email = u"customer"_s + QString::number(i) + u"@example.com"_s;
        c.HomePage = u"https://example.com/"_s + QString::number(i);
        c.VATNumber = u"12345678-2-08"_s;
        c.EUVATNumber = u"HU12345678"_s;
        c.Comments = u"Wedding photos, 2 albums"_s;
        c.RegistrationDate = QDateTime(QDate(2024, 1, 1).addDays(i * 9), QTime(10 + i % 8, 15, 30));
        store.DatabaseAddCustomer(c);
    }

    IniFile ini(SettingsFileNameFor(QString::fromLocal8Bit(argv[1])));
    ini.writeBool(u"Options"_s, u"DisplayOnlyMatching"_s, false);
    // The smallest window the program allows, at the top left.
    ini.writeInteger(u"Window"_s, u"Left"_s, 0);
    ini.writeInteger(u"Window"_s, u"Top"_s, 0);
    ini.writeInteger(u"Window"_s, u"Width"_s, 1024);
    ini.writeInteger(u"Window"_s, u"Height"_s, 768);
    ini.writeString(u"Window"_s, u"Style"_s, u"wsNormal"_s);
    return ini.save() ? 0 : 1;
}
