#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace zelt {

// The access server's announcement datagram: "ZELTSERVER", anything up to a double quote, a list
// of addresses each followed by "|", a second double quote, then a suffix (usually ":" and a
// port) that is appended to every address a "|" follows.
// Nothing when the datagram does not begin with the tag (it is not an announcement); otherwise
// the addresses to offer, in order, possibly none (tag without a quoted list).
std::optional<QStringList> LerAnuncioZeltServer(QByteArrayView datagrama);

} // namespace zelt
