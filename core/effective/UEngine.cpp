// The engine's one entry point: what is asked, the path that makes it, and the result.
#include "core/effective/UEngine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UDoublesOfPieces.h"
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

// The routing written out whole, or handed to the stream as it grows (with origins, each line
// after its origin).
TRouting Route(const TEngineAsk& ask) {
  const bool streamed = ask.Form == TEngineForm::Route && ask.Stream;
  TRouteBuilder builder(std::string(ask.DoomDir), ask.Limit, ask.WithOrigins, ask.ReadLimit,
                        {.LineEnd = ask.LineEnd,
                         .Sink = streamed ? ask.Stream : TRouteOutput{}.Sink,
                         .Cancel = ask.Cancel,
                         .Runs = nullptr,
                         .Prefixed = streamed && ask.WithOrigins});
  builder.RouteFile(1, ask.Text, ask.FileName);
  return TRouting{builder.TakeOutput(), builder.ErrorWritten, builder.TakeOrigins()};
}

TEnginePath PathOf(const TDoublesOfPiecesResult& kept) {
  if (kept.Cut) return kept.Aliases ? TEnginePath::PiecesCutAliases : TEnginePath::PiecesCut;
  return kept.Aliases ? TEnginePath::PiecesAliases : TEnginePath::Pieces;
}

// The routing is never written whole: its runs of lines are read on threads while further
// files are routed. Cancelled, the result is empty.
TEngineResult EffectiveOfRuns(const TEngineAsk& ask, const TEngineTuning& tuning) {
  TDoublesOfPieces pieces({.LineEnd = ask.LineEnd,
                           .Limit = ask.Limit,
                           .Origins = ask.WithOrigins,
                           .Piece = tuning.Piece,
                           .Threads = tuning.Threads});
  TRouteBuilder builder(
      std::string(ask.DoomDir), ask.Limit, ask.WithOrigins, ask.ReadLimit,
      {.LineEnd = ask.LineEnd, .Sink = {}, .Cancel = ask.Cancel, .Runs = &pieces});
  builder.RouteFile(1, ask.Text, ask.FileName);
  TEngineResult result;
  result.Path = TEnginePath::Pieces;
  if (Cancelled(ask)) return result;
  // Streamed, the lines name the files the router opened; those past a cut name none of them.
  std::vector<std::string> files;
  if (ask.Stream && ask.WithOrigins) files = std::move(builder.TakeOrigins().Files);
  TDoublesOfPiecesResult kept =
      pieces.Finish({.Write = ask.Stream, .Files = ask.WithOrigins ? &files : nullptr});
  result.Text = std::move(kept.Text);
  result.ErrorWritten = builder.ErrorWritten || kept.Cut;
  if (ask.WithOrigins && !ask.Stream) {
    result.Origins.Files = std::move(builder.TakeOrigins().Files);
    // The router may have opened files past the cut before it was told to stop.
    result.Origins.Files.resize(std::min(result.Origins.Files.size(), kept.Files));
    result.Origins.Lines = std::move(kept.Origins);
  }
  result.Path = PathOf(kept);
  result.Threads = kept.Threads;
  return result;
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

// A text of two pieces or more is read in pieces on threads; a smaller one on this thread.
TEngineResult DoublesOfText(const TEngineAsk& ask, const TEngineTuning& tuning) {
  std::vector<size_t> kept;
  const size_t threads = ThreadsFor(ask.Text.size(), tuning.Piece, tuning.Threads);
  if (threads < 2 || !TDoublesOfPieces::Fits(ask.Text)) {
    std::string left = DeleteDoubles(ask.Text, ask.TextOrigins ? &kept : nullptr, ask.LineEnd);
    return Filtered(ask, std::move(left), kept, TEnginePath::Whole);
  }
  TDoublesOfPieces pieces({.LineEnd = ask.LineEnd,
                           .Limit = SIZE_MAX,
                           .Origins = ask.TextOrigins != nullptr,
                           .Piece = tuning.Piece,
                           .Threads = tuning.Threads});
  pieces.AddText(ask.Text);
  TDoublesOfPiecesResult left = pieces.Finish();
  return Filtered(ask, std::move(left.Text), left.Kept, PathOf(left), left.Threads);
}

}  // namespace

// The paths, chosen here alone:
//   Form            condition                                         path
//   Route           a stream (origins written before each line)       Streamed
//   Route           otherwise                                         Whole
//   Values          -                                                 Whole (the server's order)
//   DeleteComments  -                                                 Whole (one pass)
//   DeleteDoubles   a text of two pieces or more, threads to share    Pieces...
//                   otherwise                                         Whole
//   Effective       -                                                 Pieces... (the runs; with
//                                                                     a stream, joined into it)
// Pieces... is Pieces, or where the limit cut the routing PiecesCut, where the letters of
// "alias" appear PiecesAliases, both PiecesCutAliases. The runs' pieces are read on threads
// from four pieces on.
TEngineResult RunEngine(const TEngineAsk& ask, const TEngineTuning& tuning) {
  switch (ask.Form) {
    case TEngineForm::Route: {
      return ResultOf(Route(ask), ask.Stream ? TEnginePath::Streamed : TEnginePath::Whole);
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
      return EffectiveOfRuns(ask, tuning);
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
