// Not a test: shows the question about changes that were not stored, on the
// real message box, and saves a picture of it, for looking at it:
//
//   pending_edits_look question.png          a shown customer with a changed name
//   pending_edits_look question.png new      the details of a new customer, not added
#include "shell/PendingEdits.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Kalvora"_s);
    const QString picture = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"question.png"_s;
    const bool newCustomer = argc > 2 && QByteArray(argv[2]) == "new";

    QWidget window;
    auto *name = new QLineEdit(newCustomer ? QString() : u"Anna"_s);
    auto *form = new QFormLayout(&window);
    form->addRow(u"Name:"_s, name);
    window.resize(400, 120);
    PendingEdits edits(u"customer"_s, {name}, [] {});
    edits.take(!newCustomer);
    name->setText(newCustomer ? u"Carl"_s : u"Anna Smith"_s);
    window.show();
    // The question is modal: once it shows, its picture is saved and it is
    // closed as with Esc.
    QTimer::singleShot(300, &window, [&] {
        QTimer::singleShot(500, &window, [&] {
            if (QWidget *question = QApplication::activeModalWidget()) {
                question->grab().save(picture);
                question->close();
            }
        });
        edits.settle(&window);
        QApplication::quit();
    });
    return application.exec();
}
