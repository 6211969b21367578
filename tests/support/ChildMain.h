#pragma once

#include <QApplication>
#include <QtTest>

// The main() of a test program that is also the second process it starts (a restart, another
// copy): started with CHILD_ARGUMENT first, it runs CHILD(argc, argv) and returns its exit
// code; otherwise it runs the tests of TEST_CLASS.
#define SEALPAD_TEST_MAIN_WITH_CHILD(TEST_CLASS, CHILD_ARGUMENT, CHILD)                                 \
    int main(int argc, char **argv)                                                                     \
    {                                                                                                   \
        if (argc > 1 && qstrcmp(argv[1], CHILD_ARGUMENT) == 0)                                          \
            return CHILD(argc, argv);                                                                   \
        QApplication app(argc, argv);                                                                   \
        TEST_CLASS test;                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&test, argc, argv);                                                         \
    }
