// The client dataset's archive file: round trips of every field kind, and files that must be
// refused without touching the dataset.

#include "data/ArquivoCds.h"
#include "data/ConfiguracaoConexao.h"
#include "data/TCRSQLConnection.h"
#include "data/TNvClientDataSet.h"
#include "framework/Erros.h"
#include "platform/ArquivoSeguro.h"
#include "support/BancoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

#include <zlib.h>

#include <limits>

using namespace zelt;
using namespace zelt::teste;

namespace {

QByteArray todosOsBytes(int repeticoes)
{
    QByteArray bytes;
    for (int r = 0; r < repeticoes; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    return bytes;
}

// One field of every kind, and rows with extremes, NULLs and empty values.
void preencherTodosOsTipos(TNvClientDataSet& dataSet)
{
    TFieldDefs& defs = dataSet.FieldDefs();
    defs.Clear();
    // Defines one field of each kind the archive handles. ID is the only required field and the
    // only one given an Origem, so the loaded structure must keep both properties per field. N and
    // N2 are BCD fields of different sizes, and N2 also gets a precision of 9.
    defs.Add(QStringLiteral("ID"), TipoCampo::Integer, 0, true).Origem = QStringLiteral("TABELA");
    defs.Add(QStringLiteral("SM"), TipoCampo::Smallint);
    defs.Add(QStringLiteral("BI"), TipoCampo::Largeint);
    defs.Add(QStringLiteral("F"), TipoCampo::Float);
    defs.Add(QStringLiteral("N"), TipoCampo::BCD, 4);
    defs.Add(QStringLiteral("N2"), TipoCampo::BCD, 2).Precision = 9;
    // The field name itself is not ASCII, so field names are also checked to survive the round
    // trip.
    defs.Add(QStringLiteral("NOME_AÇÃO"), TipoCampo::String, 30);
    defs.Add(QStringLiteral("M"), TipoCampo::Memo);
    defs.Add(QStringLiteral("B"), TipoCampo::Blob);
    defs.Add(QStringLiteral("D"), TipoCampo::Date);
    defs.Add(QStringLiteral("T"), TipoCampo::Time);
    defs.Add(QStringLiteral("DT"), TipoCampo::DateTime);
    defs.Add(QStringLiteral("L"), TipoCampo::Boolean);
    dataSet.CreateDataSet();

    // Values are assigned by column index, so each row must list them in FieldDefs order. Row 1
    // holds the low extremes, a 3000-character memo and 1024 bytes of blob. Row 2 is NULL
    // everywhere but ID. Row 3 holds the high extremes and empty strings and bytes, which must
    // stay distinct from NULL.
    const QList<QVariantList> linhas = {
        {1, -32768, qlonglong(std::numeric_limits<qint64>::min()), 0.1,
         QStringLiteral("-99999999999999.9999"), QStringLiteral("1234567.89"),
         QStringLiteral("Ação ñ ü € 😀"), QString(3000, u'é'), todosOsBytes(4), QDate(1, 1, 1),
         QTime(23, 59, 59, 999), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), true},
        {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {3, 32767, qlonglong(std::numeric_limits<qint64>::max()), -1.5e-300,
         QStringLiteral("0.0001"), QStringLiteral("-0.01"), QString(), QString(), QByteArray(""),
         QDate(2024, 2, 29), QTime(0, 0), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 1)), false},
    };
    // Each row goes through Append, per-field SetValue and Post, so the dataset ends in Browse
    // with these rows in its change log.
    for (const QVariantList& linha : linhas) {
        dataSet.Append();
        for (int i = 0; i < linha.size(); ++i)
            dataSet.Fields(i)->SetValue(linha[i]);
        dataSet.Post();
    }
}

// State, position and pending changes.
QString situacao(const TNvClientDataSet& dataSet)
{
    // Packs activity, state, current record number and change count into one string, so a single
    // comparison shows whether a failed load disturbed any of them.
    return QStringLiteral("ativo=%1 estado=%2 recno=%3 alteracoes=%4")
        .arg(dataSet.Active())
        .arg(int(dataSet.State()))
        .arg(dataSet.RecNo())
        .arg(dataSet.ChangeCount());
}

// Structure and rows (values with their types, and NULLs).
QStringList retrato(const TNvClientDataSet& dataSet)
{
    // The first lines describe one field each: name, type, size, precision, required and origin.
    // The remaining lines hold one row each.
    QStringList linhas;
    for (const TCampo* campo : dataSet.Fields())
        linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                      .arg(campo->FieldName(), nomeTipoCampo(campo->DataType()))
                      .arg(campo->Size())
                      .arg(campo->Precision())
                      .arg(campo->Required())
                      .arg(campo->Origem());
    for (int linha = 0; linha < dataSet.RecordCount(); ++linha) {
        QStringList valores;
        for (int campo = 0; campo < dataSet.FieldCount(); ++campo) {
            const QVariant valor = dataSet.ValorEm(linha, campo);
            // Each value is prefixed with its variant type name, so a value that returns with the
            // same text but another type still differs. Bytes are written as hex, and times and
            // date-times carry their milliseconds, so a lost 999 ms changes the text. An invalid
            // variant prints as NULL.
            valores << (valor.isValid()
                            ? QString::fromLatin1(valor.metaType().name()) + u':' +
                                  (valor.typeId() == QMetaType::QByteArray
                                       ? QString::fromLatin1(valor.toByteArray().toHex())
                                   : valor.typeId() == QMetaType::QDateTime
                                       ? valor.toDateTime().toString(Qt::ISODateWithMs)
                                   : valor.typeId() == QMetaType::QTime
                                       ? valor.toTime().toString(Qt::ISODateWithMs)
                                       : valor.toString())
                            : QStringLiteral("NULL"));
        }
        linhas << valores.join(u'|');
    }
    return linhas;
}

QByteArray lerArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    // Returns an empty array when the file cannot be opened. Callers that need real content check
    // the size.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return arquivo.readAll();
}

void gravarArquivo(const QString& caminho, const QByteArray& bytes)
{
    QFile arquivo(caminho);
    // The ASSERT macros abort only this helper, reporting a fatal failure if the file cannot be
    // opened or the byte count written differs.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(arquivo.write(bytes), bytes.size());
}

class ArquivoCdsTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        // The name carries a .CDS extension, which SaveToNewFile keeps when it derives the _2 name
        // in ANewFileNeverReplacesAnExistingOne. Each test gets a fresh temporary folder, so
        // folder listings count only its own files.
        m_caminho = m_pasta.filePath(QStringLiteral("ACMELTDA_TAB_LOG_050324_1407.CDS"));
    }

    QTemporaryDir m_pasta;
    QString m_caminho;
};

} // namespace

TEST_F(ArquivoCdsTeste, EveryKindAndNullComesBackExactly)
{
    TNvClientDataSet original;
    preencherTodosOsTipos(original);
    original.SaveToFile(m_caminho);

    TNvClientDataSet carregado;
    carregado.LoadFromFile(m_caminho);
    // Comparing the two retrato lists checks structure, types, values and NULLs all at once. After
    // loading, the dataset is in Browse on record 1.
    EXPECT_EQ(retrato(carregado), retrato(original));
    EXPECT_EQ(carregado.State(), EstadoDataSet::Browse);
    EXPECT_EQ(carregado.RecNo(), 1);

    // Spot checks of the forms that are easiest to lose.
    carregado.First();
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("N"))->Value(),
              QVariant(QStringLiteral("-99999999999999.9999")));
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("DT"))->Value(),
              QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))));
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("B"))->Value(), QVariant(todosOsBytes(4)));
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("NOME_AÇÃO"))->AsString(),
              QStringLiteral("Ação ñ ü € 😀"));
    // 0.1 has no exact binary form, so exact equality shows that the double's bits were stored,
    // not a rounded decimal.
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("F"))->AsFloat(), 0.1);
    // Row 2: every field except ID must come back NULL.
    carregado.Next();
    for (const TCampo* campo : carregado.Fields())
        EXPECT_EQ(campo->IsNull(), campo->FieldName() != QStringLiteral("ID"))
            << campo->FieldName().toStdString();
    // Row 3: the empty blob and the empty string must load as empty values, not as NULL.
    carregado.Next();
    EXPECT_FALSE(carregado.FieldByName(QStringLiteral("B"))->IsNull()) << "empty is not NULL";
    EXPECT_FALSE(carregado.FieldByName(QStringLiteral("NOME_AÇÃO"))->IsNull());
}

TEST_F(ArquivoCdsTeste, SavesTheCurrentRowsAndReplacesAnExistingFile)
{
    gravarArquivo(m_caminho, QByteArray("conteúdo anterior"));
    TNvClientDataSet dataSet;
    preencherTodosOsTipos(dataSet);
    // Merging first clears the log, so the count checked below includes only the delete and the
    // edit.
    dataSet.MergeChangeLog();
    dataSet.First();
    // Deleting row 1 leaves the cursor on the row with ID 2, which is the row the edit then
    // changes.
    dataSet.Delete();
    dataSet.Edit();
    dataSet.FieldByName(QStringLiteral("SM"))->SetAsInteger(5);
    // Not posted yet: saving posts it.
    dataSet.SaveToFile(m_caminho);
    EXPECT_EQ(dataSet.State(), EstadoDataSet::Browse);
    // Two changes: the delete and the modification that saving posted.
    EXPECT_EQ(dataSet.ChangeCount(), 2) << "saving keeps the change log";
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("ACMELTDA_TAB_LOG_050324_1407.CDS")})
        << "no temporary file left behind";

    TNvClientDataSet carregado;
    carregado.LoadFromFile(m_caminho);
    ASSERT_EQ(carregado.RecordCount(), 2) << "the deleted row is not saved";
    // The saved file opens on the former row 2, now carrying the unposted SM value of 5.
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("SM"))->AsInteger(), 5);
    EXPECT_EQ(carregado.ChangeCount(), 0) << "a loaded file has no pending changes";
    EXPECT_EQ(carregado.UpdateStatus(), StatusAtualizacao::NaoModificado);

    // The folder does not exist, so the save must throw rather than create it.
    EXPECT_THROW(dataSet.SaveToFile(m_pasta.filePath(QStringLiteral("nao/existe.CDS"))),
                 EArquivoError);
}

TEST_F(ArquivoCdsTeste, AWriteThatFailsHalfwaySaysWhyAndLeavesTheOldFile)
{
    TNvClientDataSet dataSet;
    preencherTodosOsTipos(dataSet);
    dataSet.SaveToFile(m_caminho);
    const qint64 tamanhoAntes = QFileInfo(m_caminho).size();
    // The 2000 extra rows make the next save clearly larger than the 4096 bytes of headroom
    // allowed below, so the write has to fail partway through.
    for (int i = 0; i < 2000; ++i) {
        dataSet.Append();
        dataSet.FieldByName(QStringLiteral("ID"))->SetAsInteger(1000 + i);
        dataSet.Post();
    }
    // The process may not write files past a few kilobytes: the device "fills up" mid-write.
    struct rlimit antes;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of killing the
    // test process.
    const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes;
    limite.rlim_cur = rlim_t(tamanhoAntes + 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    QString mensagem;
    try {
        dataSet.SaveToFile(m_caminho);
    } catch (const EArquivoError& erro) {
        mensagem = erro.mensagem();
    }
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinalAntes);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("o arquivo excede o tamanho máximo")))
        << mensagem.toStdString();
    // The existing file keeps its old size and is the only file in the folder: the failed save
    // neither overwrote it nor left its temporary copy behind.
    EXPECT_EQ(QFileInfo(m_caminho).size(), tamanhoAntes) << "the old file was touched";
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files).size(), 1) << "a temporary file stayed";

    // The causes an operator meets, in Portuguese.
    const struct
    {
        int erro;
        const char* texto;
    } causas[] = {{ENOSPC, "o disco está cheio"},
                  {EDQUOT, "a cota de disco do usuário foi excedida"},
                  {EROFS, "a mídia é somente leitura"},
                  {EACCES, "sem permissão de gravação na pasta"},
                  {ENOENT, "a pasta não existe"}};
    // Each errno value must map to exactly this operator message.
    for (const auto& causa : causas)
        EXPECT_EQ(motivoFalhaArquivo(causa.erro), QString::fromUtf8(causa.texto));
}

TEST_F(ArquivoCdsTeste, ANewFileNeverReplacesAnExistingOne)
{
    TNvClientDataSet dataSet;
    preencherTodosOsTipos(dataSet);
    // The first save uses the requested path unchanged because nothing exists there yet.
    EXPECT_EQ(dataSet.SaveToNewFile(m_caminho), m_caminho);
    // The name is taken, so _2 is inserted before the extension and the original file stays
    // untouched.
    const QString segundo = dataSet.SaveToNewFile(m_caminho);
    EXPECT_EQ(QFileInfo(segundo).fileName(), QStringLiteral("ACMELTDA_TAB_LOG_050324_1407_2.CDS"));
    // Without an extension, the number is simply appended to the end of the name.
    EXPECT_EQ(ArquivoCds::nomeAlternativo(QStringLiteral("/a/SEM_EXTENSAO"), 3),
              QStringLiteral("/a/SEM_EXTENSAO_3"));
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ArquivoCdsTeste, LogRowsFetchedFromTheDatabaseRoundTrip)
{
    BancoTeste bancos;
    TCRSQLConnection conexao;
    ConfigurarConexaoDevart(conexao, bancos.criarPrincipal(), QString(), true);
    // Fifty log rows are written through the stored procedure. Each date is 1001 ms after the
    // previous one, so seconds and milliseconds both vary. The key holds a non-ASCII character,
    // and the before-value grows by five characters per row, up to 245.
    for (int i = 0; i < 50; ++i)
        conexao.executar(QStringLiteral("execute procedure GRAVALOG(:CHAVE, 'PEDVENDA', 'NOME', "
                                        "'OPERADOR', :DATA, :ANTES, null)"),
                         {{QStringLiteral("CHAVE"), QStringLiteral("%1|Ç").arg(i)},
                          {QStringLiteral("DATA"),
                           QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addMSecs(qint64(i) * 1001)},
                          {QStringLiteral("ANTES"), QString(i * 5, u'á')}});
    TNvClientDataSet log;
    log.SetSQLConnection(&conexao);
    // Only the first 40 rows, ordered by date, are fetched, so the file holds exactly what the
    // query returned.
    log.SetSQL(QStringLiteral("select first :QTDE_REG * from LOG order by DATA_LG"));
    log.Params().ParamByName(QStringLiteral("QTDE_REG")).Value = 40;
    log.Open();
    ASSERT_EQ(log.RecordCount(), 40);
    log.SaveToFile(m_caminho);
    log.Close();

    TNvClientDataSet carregado;
    carregado.LoadFromFile(m_caminho);
    // The log is reopened after loading because retrato reads the rows of an open dataset.
    log.Open();
    EXPECT_EQ(retrato(carregado), retrato(log));
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("ID_LG"))->DataType(), TipoCampo::Largeint);
    // The types and sizes of the database columns must survive the round trip, not just their
    // values.
    EXPECT_EQ(carregado.FieldByName(QStringLiteral("VRANT_LG"))->Size(), 255);
}

TEST_F(ArquivoCdsTeste, DamagedFilesAreRefusedAndTheDatasetStaysAsItWas)
{
    TNvClientDataSet fonte;
    fonte.FieldDefs().Add(QStringLiteral("ID"), TipoCampo::Largeint);
    fonte.FieldDefs().Add(QStringLiteral("TEXTO"), TipoCampo::String, 40);
    fonte.FieldDefs().Add(QStringLiteral("DATA"), TipoCampo::DateTime);
    fonte.FieldDefs().Add(QStringLiteral("VALOR"), TipoCampo::BCD, 2);
    fonte.FieldDefs().Add(QStringLiteral("ATIVO"), TipoCampo::Boolean);
    fonte.CreateDataSet();
    for (int i = 1; i <= 8; ++i) {
        fonte.Append();
        fonte.Fields(0)->SetAsLargeInt(i);
        fonte.Fields(1)->SetAsString(QStringLiteral("linha %1 çã").arg(i));
        // DATA stays NULL on rows 3 and 6, so the source file also contains NULLs.
        if (i % 3)
            fonte.Fields(2)->SetValue(QDateTime(QDate(2024, 3, i), QTime(i, 0)));
        // The value uses a comma as its decimal separator.
        fonte.Fields(3)->SetAsString(QStringLiteral("%1,5").arg(i));
        fonte.Fields(4)->SetAsBoolean(i % 2);
        fonte.Post();
    }
    fonte.SaveToFile(m_caminho);
    const QByteArray bom = lerArquivo(m_caminho);
    ASSERT_GT(bom.size(), 100);

    // The dataset that must survive every failed load: other data, moved to its second row.
    TNvClientDataSet alvo;
    preencherTodosOsTipos(alvo);
    // Row 2 of the target is its all-NULL row. Moving there gives both the position and the row
    // contents something that a failed load could change.
    alvo.SetRecNo(2);
    const QStringList antes = retrato(alvo);
    const QString situacaoAntes = situacao(alvo);
    const QString danificado = m_pasta.filePath(QStringLiteral("danificado.CDS"));
    // Writes the bytes to a separate file and expects the load to throw an error naming that file
    // and containing the given text. The target's rows, structure, state, position and change
    // count must stay unchanged. If the load succeeds, the case fails.
    const auto recusado = [&](const QByteArray& bytes, const char* trecho) {
        gravarArquivo(danificado, bytes);
        try {
            alvo.LoadFromFile(danificado);
            ADD_FAILURE() << "loaded";
        } catch (const EArquivoError& erro) {
            EXPECT_TRUE(erro.mensagem().contains(QString::fromUtf8(trecho)))
                << erro.mensagem().toStdString();
            EXPECT_TRUE(erro.mensagem().contains(danificado)) << "names the file";
        }
        EXPECT_EQ(retrato(alvo), antes);
        EXPECT_EQ(situacao(alvo), situacaoAntes);
    };

    QByteArray versaoNova = bom;
    // Writes format number 2 as a little-endian 16-bit value at byte 8. The CRC-32 of bytes 0 to
    // 19 is then recomputed into bytes 20 to 23, so a check over those bytes still passes and the
    // refusal must come from the format number.
    qToLittleEndian<quint16>(2, versaoNova.data() + 8);
    qToLittleEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(versaoNova.constData()), 20)),
        versaoNova.data() + 20);
    // A trailing zero byte after an otherwise valid file must be reported as corrupted, not as
    // incomplete.
    QByteArray sobra = bom + QByteArray(1, '\0');

    const struct
    {
        const char* nome;
        QByteArray bytes;
        const char* trecho;
    } casos[] = {
        {"empty", QByteArray(), "está vazio"},
        {"text file", QByteArray("ID;TEXTO\n1;linha\n"), "não é um arquivo de registros"},
        {"newer version", versaoNova, "versão mais nova do programa (formato 2)"},
        {"first byte only", bom.left(1), "incompleto"},
        {"magic only", bom.left(8), "incompleto"},
        {"header cut", bom.left(20), "incompleto"},
        {"header only", bom.left(24), "incompleto"},
        {"fields cut", bom.left(40), "incompleto"},
        {"rows cut", bom.left(bom.size() / 2), "incompleto"},
        {"checksum missing", bom.left(bom.size() - 4), "incompleto"},
        {"last byte missing", bom.left(bom.size() - 1), "incompleto"},
        {"one byte too many", sobra, "corrompido"},
    };
    // SCOPED_TRACE labels any failure with the case that caused it.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        recusado(caso.bytes, caso.trecho);
    }

    // One bit flipped at every byte of the file: every position is caught.
    for (qsizetype i = 0; i < bom.size(); ++i) {
        SCOPED_TRACE("bit flipped at byte " + std::to_string(i));
        QByteArray bytes = bom;
        // Byte i has bit i mod 8 flipped; for example, byte 10 gets bit 2 (value 4) toggled, so
        // every bit position is covered along the file.
        bytes[i] = static_cast<char>(bytes[i] ^ (1 << (i % 8)));
        // An empty text is contained in any message, so here only the refusal, the file name and
        // the unchanged target are checked.
        recusado(bytes, "");
    }

    // A missing file must also throw and leave the target unchanged.
    EXPECT_THROW(alvo.LoadFromFile(m_pasta.filePath(QStringLiteral("nao_existe.CDS"))),
                 EArquivoError);
    EXPECT_EQ(retrato(alvo), antes);
    // The intact file still loads.
    alvo.LoadFromFile(m_caminho);
    // After all the refusals, the intact file still replaces the target's contents completely.
    EXPECT_EQ(retrato(alvo), retrato(fonte));
}
