#pragma once

#include "access/servidor/TDatabaseInfo.h"

#include <QString>
#include <memory>
#include <vector>

namespace zelt {

// A company of the access server's list with its database entries, in the server's order. The
// company owns its entries; the client keeps every company it ever read until it is destroyed,
// so entries held by a combo box or as the current database stay valid across new lists.
class TCompanyInfo
{
public:
    TCompanyInfo() = default;
    TCompanyInfo(const TCompanyInfo&) = delete;
    TCompanyInfo& operator=(const TCompanyInfo&) = delete;

    int Code = 0;
    QString Name;
    TDatabaseInfoArray Databases;

    // A new entry owned by this company, appended to Databases.
    TDatabaseInfo& adicionarBanco();

private:
    std::vector<std::unique_ptr<TDatabaseInfo>> m_bancos;
};

using TInfoList = QList<const TCompanyInfo*>;

} // namespace zelt
