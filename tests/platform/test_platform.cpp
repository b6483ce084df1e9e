/*
 * Checks three platform helpers: the program folder comes from ZELT_HOME or else from the running
 * executable's folder, a clock set with fixarRelogio replaces the real one until an empty function
 * is passed, and the backup mark goes to the current user's native settings.
 */
#include "platform/MarcaRegistro.h"
#include "platform/PastaPrograma.h"
#include "platform/Relogio.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelt;

TEST(PastaPrograma, ZeltHomeNamesTheProgramFolder)
{
    QTemporaryDir pasta;
    qputenv("ZELT_HOME", pasta.path().toLocal8Bit());
    EXPECT_EQ(pastaPrograma(), QDir(pasta.path()).absolutePath());
    EXPECT_EQ(arquivoNaPastaPrograma(QStringLiteral("Parametros.ini")),
              QDir(pasta.path()).filePath(QStringLiteral("Parametros.ini")));
    // The next check expects a different folder, so the folder is looked up again on each call.
    qunsetenv("ZELT_HOME");
    // Without it, the folder of the running executable.
    EXPECT_TRUE(QDir(pastaPrograma()).exists(QStringLiteral("test_platform")));
}

TEST(Relogio, FixedClockIsUsedUntilRestored)
{
    const QDateTime fixo(QDate(2024, 3, 5), QTime(23, 59, 59));
    fixarRelogio([fixo] { return fixo; });
    EXPECT_EQ(agoraLocal(), fixo);
    EXPECT_EQ(hojeLocal(), QDate(2024, 3, 5));
    // An empty function brings back the real clock; five seconds of slack allow for a slow run.
    fixarRelogio({});
    EXPECT_LE(qAbs(agoraLocal().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(MarcaRegistro, WritesTodayAsNForTheCurrentUser)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Both the environment and QSettings point at the temporary folder, so the mark is written
    // there and not in the real user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    GravarMarcaBackup();
    QSettings leitura(QSettings::NativeFormat, QSettings::UserScope,
                      QStringLiteral("NORVIK_INFORMATICA"), QStringLiteral("Backup"));
    EXPECT_EQ(leitura.value(QStringLiteral("Today")).toString(), QStringLiteral("N"));
    EXPECT_TRUE(leitura.fileName().startsWith(config.path()));
}
