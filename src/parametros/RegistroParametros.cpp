/*
 * Fills the parameter catalogue with the settings of four groups, BACKUP, VALIDA_BACKUP,
 * CONFIG_RELATORIOS and SMTP, each group registered by its own function. Every entry gives the
 * group, a key, the help text shown to the user and the name of the window that owns the setting.
 * AdicionarSimNao is used for yes/no settings, AdicionarLista for the report model, which gets an
 * extra value "2" before its text, and Adicionar for free values. Defaults mentioned in the texts
 * are only described there; no default value is passed for them.
 */
#include "parametros/RegistroParametros.h"

#include "parametros/TParametrosSistema.h"

namespace zelt {

namespace {

// Settings owned by the backup window: log clean-up by age and by batch size, whether the log is
// cleared at all, whether each backup is verified, how many backups are kept and who is warned
// when one fails.
void registrarBackup(TParametrosSistema& c)
{
    const QString grupo = QStringLiteral("BACKUP");
    const QString janela = QStringLiteral("frmBackup");
    c.Adicionar(grupo, QStringLiteral("QTDE_DIAS_REG_LOG"),
                QStringLiteral("Define a partir de quantos Dias os registros da Tabela LOG serão "
                               "removídos. O Padrão é 180 dias."),
                janela);
    c.Adicionar(grupo, QStringLiteral("QTDE_REG_LOG_EXCLUSAO"),
                QStringLiteral("Define a quantidade de registros da Tabela LOG que serão removídos "
                               "a cada backup. O Padrão é 250 mil registros."),
                janela);
    c.AdicionarSimNao(grupo, QStringLiteral("APAGAR_REGISTROS_LOG"),
                      QStringLiteral("Define se irá apagar os registros do log. O Padrão é APAGAR"),
                      janela);
    c.AdicionarSimNao(grupo, QStringLiteral("VERIFICAR_BACKUP"),
                      QStringLiteral("Define se cada backup é restaurado numa cópia temporária e "
                                     "validado (gbak -c e gfix -v -full) logo após ser gravado. O "
                                     "Padrão é S (verificar)."),
                      janela);
    c.Adicionar(grupo, QStringLiteral("MANTER_BACKUPS"),
                QStringLiteral("Quantidade de backups verificados de cada banco de dados desta "
                               "empresa mantidos na pasta de destino; os mais antigos são "
                               "removidos. O Padrão é 0 (manter todos)."),
                janela);
    c.Adicionar(grupo, QStringLiteral("EMAIL_FALHA_BACKUP"),
                QStringLiteral("Endereços de e-mail (separados por vírgula ou ponto e vírgula) "
                               "avisados quando um backup automático falha ou não é verificado."),
                janela);
}

// A single yes/no setting in its own group, owned by the backup validation window, that allows
// writing the backup to any kind of media.
void registrarValidaBackup(TParametrosSistema& c)
{
    c.AdicionarSimNao(QStringLiteral("VALIDA_BACKUP"), QStringLiteral("ACEITAR_TODAS_MIDIAS"),
                      QStringLiteral("Permite a Gravação do Backup em Todas as Mídias, como "
                                     "Pendrive, Hd Externo, etc."),
                      QStringLiteral("frmValidaBkp"));
}

// Settings owned by the report selection window: how reports are sent by e-mail, the company name
// printed on them, the base model and font embedding in exported PDF files.
void registrarConfigRelatorios(TParametrosSistema& c)
{
    const QString grupo = QStringLiteral("CONFIG_RELATORIOS");
    const QString janela = QStringLiteral("frmFastRepSelec");
    c.Adicionar(grupo, QStringLiteral("EMAIL_PADRAO"),
                QStringLiteral("Define se o relatório enviado por e-mail abre a janela de e-mail do "
                               "sistema (S) ou uma mensagem do Outlook (qualquer outro valor)."),
                janela);
    c.Adicionar(grupo, QStringLiteral("NOME_EMPRESA"),
                QStringLiteral("Nome da empresa impresso nos relatórios (variável NOME_EMPRESA)."),
                janela);
    // The only entry that passes an extra value before its help text; an empty setting falls back
    // to the base model named in the text.
    c.AdicionarLista(grupo, QStringLiteral("RELATORIO_BASE"), QStringLiteral("2"),
                     QStringLiteral("Modelo base dos relatórios. Vazio usa RelatorioBase2.fr3."),
                     janela);
    c.AdicionarSimNao(grupo, QStringLiteral("EMBUTIR_FONTES_PDF"),
                      QStringLiteral("Define se as fontes são embutidas nos arquivos PDF exportados."),
                      janela);
}

// Connection settings for the window that sends e-mail: server, port, user, sender address and
// name, and the SSL options.
void registrarSmtp(TParametrosSistema& c)
{
    const QString grupo = QStringLiteral("SMTP");
    const QString janela = QStringLiteral("frmEnviarEmailPadrao");
    c.Adicionar(grupo, QStringLiteral("HOST"), QStringLiteral("Servidor SMTP de envio de e-mails."),
                janela);
    c.Adicionar(grupo, QStringLiteral("PORTA"),
                QStringLiteral("Porta do servidor SMTP (número inteiro)."), janela);
    c.Adicionar(grupo, QStringLiteral("USUARIO"), QStringLiteral("Usuário do servidor SMTP."),
                janela);
    // The password (SENHA) and the Gmail API's refresh token (REFRESH_TOKEN) are credentials:
    // they live in Segredos.ini ([Email] SENHA_SMTP, [Gmail] REFRESH_TOKEN), not in PARAM.
    c.Adicionar(grupo, QStringLiteral("EMAIL_REMETENTE"),
                QStringLiteral("Endereço de e-mail do remetente (De e Responder Para)."), janela);
    c.Adicionar(grupo, QStringLiteral("NOME_REMETENTE"),
                QStringLiteral("Nome do remetente exibido nos e-mails."), janela);
    c.AdicionarSimNao(grupo, QStringLiteral("SSL"),
                      QStringLiteral("Define se a conexão com o servidor SMTP usa SSL/TLS."), janela);
    // Registered with Adicionar although its text describes a number where 0 means no and any
    // other number means yes.
    c.Adicionar(grupo, QStringLiteral("AUTENTICAR"),
                     QStringLiteral("Define se o servidor SMTP exige autenticação (0 = não, "
                                    "outro número = sim)."),
                     janela);
    // Free value that names the protocol version by a number, as listed in its help text.
    c.Adicionar(grupo, QStringLiteral("VERSAO_SSL"),
                     QStringLiteral("Versão do protocolo SSL/TLS: vazio ou 2.3 = negociada "
                                    "(SSLv23), 3 = TLS 1.0, 2 = SSL 2.0."),
                     janela);
}

} // namespace

// The groups are registered in a fixed order: backup, backup validation, reports and then SMTP.
void registrarParametros(TParametrosSistema& catalogo)
{
    registrarBackup(catalogo);
    registrarValidaBackup(catalogo);
    registrarConfigRelatorios(catalogo);
    registrarSmtp(catalogo);
}

} // namespace zelt
