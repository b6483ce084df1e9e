/*
 * Each entry is heap-owned, so its address stays valid as m_bancos grows.
 */
#include "access/servidor/TCompanyInfo.h"

namespace zelt {

TDatabaseInfo& TCompanyInfo::adicionarBanco()
{
    auto banco = std::make_unique<TDatabaseInfo>();
    banco->Company = this;
    Databases.append(banco.get());
    m_bancos.push_back(std::move(banco));
    return *m_bancos.back();
}

} // namespace zelt
