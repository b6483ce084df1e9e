/*
 * Gives the single API client, created on the first call.
 */
#include "config/TNorvikApi.h"

namespace zelt {

TNorvikApi& NorvikApi()
{
    static TNorvikApi api;
    return api;
}

} // namespace zelt
