#pragma once

#include <QRegularExpression>
#include <QTest>

// A QProcess destroyed before its child has ended only warns "QProcess: Destroyed
// while process ... is still running"; the child goes on unwatched, often writing
// into a folder the test is about to remove. This turns that warning into a failure
// of the test function it happens in. QtTest drops the pattern before cleanup() and
// after every test function, so tests that start processes call this first thing in
// init() and in cleanup(), and in initTestCase()/cleanupTestCase() when processes
// start or end there. A test that means to leave a child running says so
// with QTest::ignoreMessage, which QtTest checks first.
inline void FailOnProcessLeftRunning()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^QProcess: Destroyed while process")));
}
