// Not a test: shows the question about changes that were not stored, on the
// real message box, for looking at it under Xvfb with tools/look.sh.
//
//   pending_edits_look          a shown customer with a changed name
//   pending_edits_look new      the details of a new customer, not added
#include "shell/PendingEdits.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Kalvora"_s);
    const bool newCustomer = argc > 1 && QByteArray(argv[1]) == "new";

    QWidget window;
    auto *name = new QLineEdit(newCustomer ? QString() : u"Anna"_s);
    auto *form = new QFormLayout(&window);
    form->addRow(u"Name:"_s, name);
    window.resize(400, 120);
    PendingEdits edits(u"customer"_s, {name}, [] {});
    edits.take(!newCustomer);
    name->setText(newCustomer ? u"Carl"_s : u"Anna Smith"_s);
    window.show();
    QTimer::singleShot(300, &window, [&] {
        edits.settle(&window);
        QApplication::quit();
    });
    return application.exec();
}
