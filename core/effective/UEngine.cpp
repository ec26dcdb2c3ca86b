// The engine's one entry point: what is asked, the path that makes it, and the result.
#include "core/effective/UEngine.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UDoublesAhead.h"
#include "core/effective/UDoublesOfRuns.h"
#include "core/effective/UPieceThreads.h"

namespace {

bool Cancelled(const TEngineAsk& ask) {
  return ask.Cancel && ask.Cancel->load(std::memory_order_relaxed);
}

TEngineResult ResultOf(TRouting routing, TEnginePath path, size_t threads = 1) {
  TEngineResult result;
  result.Text = std::move(routing.Text);
  result.ErrorWritten = routing.ErrorWritten;
  result.Origins = std::move(routing.Origins);
  result.Path = path;
  result.Threads = threads;
  return result;
}

// The routing written out whole, or handed to the stream as it grows; with a reader, the
// reader is told of it as it is written and once it is complete.
TRouting Route(const TEngineAsk& ask, bool dropComments, TDoublesAhead* ahead) {
  const bool streamed = ask.Form == TEngineForm::Route && ask.Stream;
  TRouteBuilder builder(std::string(ask.DoomDir), ask.Limit, ask.WithOrigins, ask.ReadLimit,
                        {.LineEnd = ask.LineEnd,
                         .DropComments = dropComments,
                         .Sink = streamed ? ask.Stream : TRouteOutput{}.Sink,
                         .Cancel = ask.Cancel,
                         .Reader = ahead,
                         .Runs = nullptr,
                         .Prefixed = streamed && ask.WithOrigins});
  try {
    builder.RouteFile(1, ask.Text, ask.FileName);
  } catch (...) {
    // No memory for the routing: the reader's threads stop reading its text before the text
    // goes with the builder.
    if (ahead) ahead->Moving();
    throw;
  }
  if (ahead && !Cancelled(ask)) ahead->Complete(builder.WrittenSoFar());
  return TRouting{builder.TakeOutput(), builder.ErrorWritten, builder.TakeOrigins()};
}

// Without origins the routing is never written whole: its runs of lines are read on threads
// while further files are routed. Nothing when a limit cuts the routing, which then tells
// where, when it may define an alias, or when it is cancelled.
std::optional<TEngineResult> EffectiveOfRuns(const TEngineAsk& ask, const TEngineTuning& tuning) {
  TDoublesOfRuns runs(ask.LineEnd, ask.Limit, tuning.Piece, tuning.Threads);
  TRouteBuilder builder(std::string(ask.DoomDir), ask.Limit, false, ask.ReadLimit,
                        {.LineEnd = ask.LineEnd,
                         .DropComments = true,
                         .Sink = {},
                         .Cancel = ask.Cancel,
                         .Reader = nullptr,
                         .Runs = &runs});
  builder.RouteFile(1, ask.Text, ask.FileName);
  // Cancelled, the routing written out stops at its next line too.
  if (builder.Stopped) return std::nullopt;
  std::optional<std::string> effective = runs.Finish();
  if (!effective) return std::nullopt;
  return ResultOf({std::move(*effective), builder.ErrorWritten, {}}, TEnginePath::Runs,
                  runs.ThreadsUsed());
}

// The path a read-ahead took: on threads, or alone because its pieces were of no use, or
// alone because the text was too small to share out.
TEnginePath AheadPath(const TDoublesAhead& ahead, size_t size, const TEngineTuning& tuning) {
  if (ahead.ThreadsUsed() > 1) return TEnginePath::ReadAhead;
  return ThreadsFor(size, tuning.Piece, tuning.Threads) > 1 ? TEnginePath::ReadAheadAlone
                                                            : TEnginePath::Whole;
}

// The routing without its comments, its pieces coded as it is written; then one walk.
TEngineResult EffectiveOfRouting(const TEngineAsk& ask, const TEngineTuning& tuning,
                                 TEnginePath gaveUp) {
  TDoublesAhead ahead(tuning.Piece, tuning.Threads);
  TRouting routing = Route(ask, true, &ahead);
  if (Cancelled(ask)) return ResultOf(std::move(routing), TEnginePath::Whole);
  const TEnginePath path =
      gaveUp == TEnginePath::Whole ? AheadPath(ahead, routing.Text.size(), tuning) : gaveUp;
  const size_t threads = ahead.ThreadsUsed();
  std::vector<size_t> kept;
  routing.Text =
      ahead.Finish(std::move(routing.Text), ask.WithOrigins ? &kept : nullptr, ask.LineEnd);
  GiveBackRoom(routing.Text);
  if (ask.WithOrigins) routing.Origins.Keep(kept);
  return ResultOf(std::move(routing), path, threads);
}

TEngineResult Filtered(const TEngineAsk& ask, std::string text, std::vector<size_t>& kept,
                       TEnginePath path, size_t threads = 1) {
  TEngineResult result;
  result.Text = std::move(text);
  if (ask.TextOrigins) result.Origins = ask.TextOrigins->Kept(kept);
  result.Path = path;
  result.Threads = threads;
  return result;
}

TEngineResult DoublesOfText(const TEngineAsk& ask, const TEngineTuning& tuning) {
  std::vector<size_t> kept;
  std::vector<size_t>* const keep = ask.TextOrigins ? &kept : nullptr;
  TDoublesAhead ahead(tuning.Piece, tuning.Threads);
  ahead.Complete(ask.Text);
  std::string left = ahead.FinishCopy(ask.Text, keep, ask.LineEnd);
  return Filtered(ask, std::move(left), kept, AheadPath(ahead, ask.Text.size(), tuning),
                  ahead.ThreadsUsed());
}

}  // namespace

// The paths, chosen here alone:
//   Form            condition                                         path
//   Route           a stream (origins written before each line)       Streamed
//   Route           otherwise                                         Whole
//   Values          -                                                 Whole (the server's order)
//   DeleteComments  -                                                 Whole (one pass)
//   DeleteDoubles   a text of two pieces or more, threads to share    ReadAhead
//                   such a text that defines an alias                 ReadAheadAlone
//                   otherwise                                         Whole
//   Effective       no origins, no limit reached, no alias            Runs
//                   no origins, else                                  RunsThenRouted
//   Effective       origins: as DeleteDoubles, of the routing without comments as it is
//                   written (read ahead from four pieces on)
TEngineResult RunEngine(const TEngineAsk& ask, const TEngineTuning& tuning) {
  switch (ask.Form) {
    case TEngineForm::Route: {
      return ResultOf(Route(ask, false, nullptr),
                      ask.Stream ? TEnginePath::Streamed : TEnginePath::Whole);
    }
    case TEngineForm::Values: {
      TEngineResult result;
      if (ask.WithFindings) {
        result.Check = CheckLaunch(ask.LaunchArgs, std::string(ask.DoomDir), ask.Text, ask.Cancel);
        return result;
      }
      // The complaints go to the stream when there is one, else into the text.
      const auto complaints = [&ask, &result](std::string_view piece) {
        if (ask.Stream)
          ask.Stream(piece);
        else
          result.Text.append(piece);
      };
      result.Check.State =
          LaunchValues(ask.LaunchArgs, std::string(ask.DoomDir), ask.Text, ask.Cancel, complaints);
      return result;
    }
    case TEngineForm::DeleteComments: {
      std::vector<size_t> kept;
      std::string left = DeleteComments(ask.Text, ask.TextOrigins ? &kept : nullptr);
      return Filtered(ask, std::move(left), kept, TEnginePath::Whole);
    }
    case TEngineForm::DeleteDoubles:
      return DoublesOfText(ask, tuning);
    case TEngineForm::Effective:
      if (ask.WithOrigins) return EffectiveOfRouting(ask, tuning, TEnginePath::Whole);
      if (std::optional<TEngineResult> effective = EffectiveOfRuns(ask, tuning))
        return std::move(*effective);
      return EffectiveOfRouting(ask, tuning, TEnginePath::RunsThenRouted);
  }
  return {};
}

TRouting BuildEffectiveReport(std::string_view text, std::string_view fileName,
                              std::string_view doomDir, size_t limit, bool withOrigins,
                              size_t readLimit, std::string_view lineEnd,
                              const std::atomic<bool>* cancel) {
  TEngineResult result = RunEngine({.Form = TEngineForm::Effective,
                                    .Text = text,
                                    .FileName = fileName,
                                    .DoomDir = doomDir,
                                    .LaunchArgs = {},
                                    .WithFindings = true,
                                    .WithOrigins = withOrigins,
                                    .TextOrigins = nullptr,
                                    .LineEnd = lineEnd,
                                    .Limit = limit,
                                    .ReadLimit = readLimit,
                                    .Cancel = cancel,
                                    .Stream = {}});
  return TRouting{std::move(result.Text), result.ErrorWritten, std::move(result.Origins)};
}

void ReduceToEffective(TRouting& routing) {
  const bool origins = !routing.Origins.Lines.empty();
  std::vector<size_t> kept;
  routing.Text = DeleteComments(std::move(routing.Text), origins ? &kept : nullptr);
  if (origins) routing.Origins.Keep(kept);
  routing.Text = DeleteDoubles(routing.Text, origins ? &kept : nullptr);
  if (origins) routing.Origins.Keep(kept);
}
