#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "error_display.h"
#include "startup.h"

// Window tests need an application object; they run offscreen.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Every window checks spelling: the tests' own small dictionary loads in
    // a moment, where the system's takes a second for each window made.
    if (qEnvironmentVariableIsEmpty("PALVERO_DICTIONARY_DIR")) {
        qputenv("PALVERO_DICTIONARY_DIR", PALVERO_TEST_DATA_DIR "/spelling");
    }
    // The windows' recovery copies go to a folder of the run's own.
    // A child run by a test keeps the one its parent gave it, whose test
    // reads what the child left there.
    QTemporaryDir state;
    const QByteArray given = qgetenv("PALVERO_CHILD_STATE_HOME");
    qputenv("XDG_STATE_HOME", given.isEmpty() ? QFile::encodeName(state.path()) : given);
    // And their settings to another, never the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    Application application(argc, argv);
    ConfigureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
