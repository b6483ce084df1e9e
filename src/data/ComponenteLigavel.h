#pragma once

namespace zelt {

class TCRSQLConnection;

// What kind of data component an object is, for binding it to the main connection.
enum class TipoComponenteDados
{
    Consulta, // SQL query (TNvSQLQuery and the like)
    ProcedimentoArmazenado,
    ClientDataSet, // TNvClientDataSet with its internal provider
    CheckList,     // TNvCheckList
    ComboPesquisa, // TNvDBComboEditPesq, TNvComboEditPesq
};

// Implemented by the data components that a window or module binds to the session's main
// connection (LigarComponentesForm / LigarComponentesModulo).
class ComponenteLigavel
{
public:
    virtual ~ComponenteLigavel();
    virtual TipoComponenteDados tipoComponenteDados() const = 0;
    virtual void ligarConexao(TCRSQLConnection* conexao) = 0;
};

} // namespace zelt
