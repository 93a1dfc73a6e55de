#pragma once

#include <QString>
#include <QtTest/qtest.h>

namespace kalvora::test {

// Points HOME and the XDG folders at a fresh temporary directory that lives
// until the program ends, so that no test ever touches a real user's
// settings, database or data folder. Call before the application object
// exists (KALVORA_TEST_MAIN does).
void isolateUserFolders();

// The temporary home made by isolateUserFolders().
QString isolatedHome();

} // namespace kalvora::test

// Like QTEST_MAIN, with the user folders isolated first.
#define KALVORA_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, kalvora::test::isolateUserFolders(); QTEST_MAIN_SETUP())

// Like QTEST_GUILESS_MAIN, with the user folders isolated first.
#define KALVORA_TEST_GUILESS_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, kalvora::test::isolateUserFolders(); QTEST_QAPP_SETUP(QCoreApplication))

// With a QGuiApplication (pictures, fonts, painting without widgets), the
// user folders isolated first.
#define KALVORA_TEST_GUI_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, kalvora::test::isolateUserFolders(); QTEST_QAPP_SETUP(QGuiApplication))
