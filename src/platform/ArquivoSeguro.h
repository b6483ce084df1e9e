#pragma once

#include <QRegularExpression>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace zelt {

// Files written for keeps (backups, archives): written under a temporary name in the folder of
// the file they become, owner-only (they hold password hashes and audit rows), flushed to disk,
// and only then given their name. Failures come back as errno values; motivoFalhaArquivo says
// them in the operator's language.

// Why writing a file failed, in Portuguese ("o disco está cheio", ...).
QString motivoFalhaArquivo(int codigoErro);

// "<host>.<pid>" of a process of this machine, as temporary files carry it so that a later run
// can tell whether their writer is gone. The host is reduced to characters safe in a file name.
QString marcaProcesso(qint64 pid);

// Removes the files of pasta whose names match padrao, a pattern whose named groups "host" and
// "pid" give the writer (see marcaProcesso), when the writer is a process of this host that no
// longer exists. Files of other workstations on a shared folder are theirs. Returns the names
// removed.
QStringList removerDeProcessosMortos(const QString& pasta, const QRegularExpression& padrao);

// Creates an owner-only temporary file beside destino, open for writing: "<destino>.<host>.<pid>.
// XXXXXX.tmp". Returns its descriptor and its name in temporario, or -1 with errno set.
int abrirTemporarioAoLado(const QString& destino, QString& temporario);

// The temporary files abrirTemporarioAoLado makes, for removerDeProcessosMortos.
const QRegularExpression& padraoTemporario();

// Writes every byte (retrying short writes). 0 or errno.
int gravarTudo(int fd, const char* dados, size_t tamanho);

// Flushes fd to disk and closes it. 0 or errno (the descriptor is closed either way).
int sincronizarEFechar(int fd);

// Gives temporario the name destino. With substituir an existing destino is replaced in one
// step; without it an existing destino is never touched and EEXIST comes back, also when
// another process creates destino at the same moment. The folder is flushed so that the name
// survives a power cut. 0 or errno.
int publicarArquivo(const QString& temporario, const QString& destino, bool substituir);

// The whole sequence for a small file written in one piece: an owner-only temporary beside
// destino, every byte, flushed, then published as destino (replacing it with substituir); the
// temporary is removed on failure. 0 or errno.
int gravarArquivoInteiro(const QString& destino, const QByteArray& dados, bool substituir);

} // namespace zelt
