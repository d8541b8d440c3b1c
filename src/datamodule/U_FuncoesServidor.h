#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

// Stateless server look-ups of the module. Each routine runs its own query on the
// database alias "Data_Base", in whatever connection it has at that moment (after DBSync,
// the host's session), and frees the query before it returns.
namespace U_FuncoesServidor {

// The host's "*BDE*" session rows as "name=value" lines, each ended by CR LF, in n_value
// order; deletes the rows after all of them were read. Errors propagate.
QString LerParametrosSessao();

// The company's name with a-z in capitals (accented letters untouched); "<Todas>" for a
// code of zero or less; "" when no company has that code.
QString NomeEmpresaPorCodigo(double codigo_empresa);

// The current company's logo when it is a Windows bitmap; nothing on any failure.
std::optional<QImage> LogotipoEmpresa();
// That company's logo when it is a Windows bitmap; nothing on any failure.
std::optional<QImage> LogotipoEmpresa(double codigo_empresa);

// The database user of the session.
QString UsuarioBanco();

// The first column of the first row of "SELECT campo FROM tabela WHERE campoChave = :1"
// (plus "AND (condicao)" on a second line when condicao is not empty), with valor bound as
// text; a null QVariant when no row matched. Only valor may come from a user: the other
// arguments are placed into the statement as they are.
QVariant BuscaValor(const QString& tabela, const QString& campo, const QString& campoChave, const QString& condicao,
                    const QVariant& valor);

// The session's current company code as an int QVariant (0 when the session has none).
QVariant EmpresaAtual();

// The server's clock.
QDateTime DataHoraServidor();

} // namespace U_FuncoesServidor
