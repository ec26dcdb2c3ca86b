// The effective configuration of a configuration: what is left of its routing once the
// comments and the lines whose every command a later line overrides are gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "core/route/URouteCfg.h"

// The effective configuration of a routing: DeleteComments, then DeleteDoubles. Its origins,
// when it has them, follow the lines that stay.
void ReduceToEffective(TRouting& routing);

// The effective configuration of a configuration in one pass, its comments left out as it is
// routed. Without origins the routing is never written out whole: the runs of lines between
// exec lines are read on threads while further files are routed (TDoublesOfRuns); with them,
// or where that gives up, DeleteDoubles works in the routing's own memory. The same text as
// ReduceToEffective of the routing, its lines joined by lineEnd.
TRouting BuildEffectiveReport(std::string_view text, std::string_view fileName,
                              std::string_view doomDir, size_t limit = MaxRoutingSize,
                              bool withOrigins = false, size_t readLimit = MaxRoutingRead,
                              std::string_view lineEnd = "\r\n",
                              const std::atomic<bool>* cancel = nullptr);
