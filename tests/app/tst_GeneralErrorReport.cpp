/*
 * Posts a custom event to an object whose handler throws, and checks that the program's
 * application object turns the exception into exactly one error message, captioned Kalvora and
 * carrying the exception's text. It then checks that dispatching goes on: a second posted event
 * reaches the handler with throwing switched off and adds no message. main builds the application
 * object itself, so every event in the test is dispatched through it.
 */
#include "TestEnvironment.h"

#include "app/Application.h"
#include "ScriptedMessageBoxes.h"

#include <QtTest>

#include <stdexcept>

namespace {

// An object whose event handler fails the way a page handler may fail.
class FailingHandler : public QObject {
public:
    // Counts every delivery, including the one that throws, so QTRY_COMPARE can wait for each
    // event to arrive.
    int calls = 0;
    bool throwNext = true;

protected:
    void customEvent(QEvent *) override
    {
        ++calls;
        if (throwNext)
            throw std::runtime_error("Conversion error: 'abc' is not a valid integer value");
    }
};

} // namespace

class GeneralErrorReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uncaughtErrorIsReportedAndProgramGoesOn();
};

void GeneralErrorReportTest::uncaughtErrorIsReportedAndProgramGoesOn()
{
    ScriptedMessageBoxes boxes;
    FailingHandler handler;
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QTRY_COMPARE(handler.calls, 1);
    QCOMPARE(boxes.requests().size(), 1);
    const MessageRequest &report = boxes.requests().constFirst();
    QCOMPARE(report.caption, QStringLiteral("Kalvora"));
    QCOMPARE(report.kind, MessageKind::Error);
    QCOMPARE(report.text, QStringLiteral("Conversion error: 'abc' is not a valid integer value"));

    // The event loop keeps running after the report.
    handler.throwNext = false;
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QTRY_COMPARE(handler.calls, 2);
    // Still one request, so the second, non-throwing event raised no further message.
    QCOMPARE(boxes.requests().size(), 1);
}

int main(int argc, char *argv[])
{
    kalvora::test::isolateUserFolders();
    // Made after the user folders are isolated and before the test object, so the posted events
    // are dispatched through it.
    KalvoraApplication application(argc, argv);
    GeneralErrorReportTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_GeneralErrorReport.moc"
