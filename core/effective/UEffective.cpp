// The effective configuration of a configuration: routed, then its comments and the lines
// that later lines override left out.
#include "core/effective/UEffective.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UDoublesAhead.h"
#include "core/effective/UDoublesOfRuns.h"

namespace {

TRouting Route(std::string_view text, std::string_view fileName, std::string_view doomDir,
               size_t limit, bool withOrigins, size_t readLimit, std::string_view lineEnd,
               bool dropComments, const std::atomic<bool>* cancel, TDoublesAhead* ahead) {
  TRouteBuilder builder(std::string(doomDir), limit, withOrigins, readLimit,
                        {.LineEnd = lineEnd,
                         .DropComments = dropComments,
                         .Sink = {},
                         .Cancel = cancel,
                         .Reader = ahead});
  builder.RouteFile(1, text, fileName);
  if (ahead && !(cancel && cancel->load(std::memory_order_relaxed)))
    ahead->Complete(builder.WrittenSoFar());
  return TRouting{builder.TakeOutput(), builder.ErrorWritten, builder.TakeOrigins()};
}

// Without origins the routing is never written whole: its runs of lines are read on threads
// while further files are routed. Nothing when a limit cuts the routing, which then tells
// where, or when it is cancelled.
std::optional<TRouting> EffectiveOfRuns(std::string_view text, std::string_view fileName,
                                        std::string_view doomDir, size_t limit, size_t readLimit,
                                        std::string_view lineEnd, const std::atomic<bool>* cancel) {
  TDoublesOfRuns runs(lineEnd, limit);
  TRouteBuilder builder(std::string(doomDir), limit, false, readLimit,
                        {.LineEnd = lineEnd,
                         .DropComments = true,
                         .Sink = {},
                         .Cancel = cancel,
                         .Reader = nullptr,
                         .Runs = &runs});
  builder.RouteFile(1, text, fileName);
  // Cancelled, the routing written out stops at its next line too.
  if (builder.Stopped) return std::nullopt;
  std::optional<std::string> effective = runs.Finish();
  if (!effective) return std::nullopt;
  return TRouting{std::move(*effective), builder.ErrorWritten, {}};
}

}  // namespace

// The lines of the routing are read for DeleteDoubles while it is built.
TRouting BuildEffectiveReport(std::string_view text, std::string_view fileName,
                              std::string_view doomDir, size_t limit, bool withOrigins,
                              size_t readLimit, std::string_view lineEnd,
                              const std::atomic<bool>* cancel) {
  if (!withOrigins)
    if (std::optional<TRouting> effective =
            EffectiveOfRuns(text, fileName, doomDir, limit, readLimit, lineEnd, cancel))
      return std::move(*effective);
  TDoublesAhead ahead;
  TRouting routing =
      Route(text, fileName, doomDir, limit, withOrigins, readLimit, lineEnd, true, cancel, &ahead);
  if (cancel && cancel->load(std::memory_order_relaxed)) return routing;
  std::vector<size_t> kept;
  routing.Text = ahead.Finish(std::move(routing.Text), withOrigins ? &kept : nullptr, lineEnd);
  GiveBackRoom(routing.Text);
  if (withOrigins) routing.Origins.Keep(kept);
  return routing;
}

void ReduceToEffective(TRouting& routing) {
  const bool origins = !routing.Origins.Lines.empty();
  std::vector<size_t> kept;
  routing.Text = DeleteComments(std::move(routing.Text), origins ? &kept : nullptr);
  if (origins) routing.Origins.Keep(kept);
  routing.Text = DeleteDoubles(routing.Text, origins ? &kept : nullptr);
  if (origins) routing.Origins.Keep(kept);
}
