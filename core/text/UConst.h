// Every text that the program shows or writes for the user, each once.
#pragma once

#include <string_view>

#include "core/text/UVersion.h"

namespace Const {

// Program and common dialog texts.
inline constexpr std::string_view AppTitle = Version::AppTitle;
inline constexpr std::string_view MainCaption = "Vostrel";
// Between the document's name (with "*" for unsaved changes) and the program's: an en dash.
inline constexpr std::string_view CaptionSeparator = " \xE2\x80\x93 ";
inline constexpr std::string_view CaptionUnsaved = "*";
// From here to KeyAlt the texts are German apart from OK, while the menus and messages further
// down are English. A change of language has to cover both groups.
inline constexpr std::string_view CaptionWarning = "Warnung";
inline constexpr std::string_view CaptionError = "Fehler";
// An ampersand marks the next letter as the access key, the usual convention on Windows and in Qt:
// J for yes and N for no. It is not meant to be shown, so moving it changes the key and leaves the
// visible word alone.
inline constexpr std::string_view ButtonYes = "&Ja";
inline constexpr std::string_view ButtonNo = "&Nein";
inline constexpr std::string_view ButtonOk = "OK";
inline constexpr std::string_view ButtonCancel = "Abbrechen";
// The plus sign belongs to each of the three key names, so they can be chained: KeyCtrl, KeyShift
// and S give "Strg+Umsch+S".
inline constexpr std::string_view KeyCtrl = "Strg+";
inline constexpr std::string_view KeyShift = "Umsch+";
inline constexpr std::string_view KeyAlt = "Alt+";

// Main window.
inline constexpr std::string_view TipRouting = "Routing";
inline constexpr std::string_view TipEditor = "Server configuration";
inline constexpr std::string_view MenuFile = "&File";
inline constexpr std::string_view MenuNew = "&New";
// By the usual convention the three dots announce that the command asks for something more before
// it acts, here for a file. Save has none.
inline constexpr std::string_view MenuOpen = "&Open...";
inline constexpr std::string_view MenuRecent = "&Recent files";
inline constexpr std::string_view MenuRecentClear = "&Clear list";
inline constexpr std::string_view MenuSave = "&Save";
inline constexpr std::string_view MenuSaveAs = "Save &as...";
inline constexpr std::string_view MenuExportRouting = "&Export routing...";
inline constexpr std::string_view MenuPrint = "&Print actual File";
inline constexpr std::string_view MenuPrintRouting = "Print &routing";
inline constexpr std::string_view MenuPref = "Pre&ferences...";
inline constexpr std::string_view MenuAbout = "About...";
inline constexpr std::string_view MenuQuit = "&Quit";
inline constexpr std::string_view MenuRoute = "&Route";  // the menu and its first item
inline constexpr std::string_view MenuDelComments = "Delete comm&ents";
inline constexpr std::string_view MenuDelDoub = "Delete &double commands";
// A doubled ampersand stands for one visible "&", so this reads "Route & Delete both" with b as
// its access key. With a single one the space after it would be marked instead. MenuRun uses the
// same spelling.
inline constexpr std::string_view MenuDelBoth = "Route && Delete &both";
inline constexpr std::string_view MenuTools = "&Tools";
inline constexpr std::string_view MenuEdit = "&Edit";
inline constexpr std::string_view MenuFind = "&Find / Replace...";
inline constexpr std::string_view MenuGoToLine = "&Go to line...";
// The three flag commands have nearly the same label, so their access keys are F, 2 and 3, the
// digits being the part in which the labels differ.
inline constexpr std::string_view MenuDmFlags = "Edit / insert Dm&Flags...";
inline constexpr std::string_view MenuDmFlags2 = "Edit / insert DmFlags&2...";
inline constexpr std::string_view MenuDmFlags3 = "Edit / insert DmFlags&3...";
inline constexpr std::string_view MenuChSyntax = "&Check Syntax";
inline constexpr std::string_view MenuRun = "Save && &Run Current Server";
inline constexpr std::string_view MenuWizard = "New with &Wizard...";
inline constexpr std::string_view MenuToolbar = "Show &Toolbar";
inline constexpr std::string_view MenuVisualization = "Show &Visualization";

// Documents.
inline constexpr std::string_view MsgFileNotFound = "ERROR: File not found! - ";
// Like its neighbours above and below, this ends with a dash and a space, so that the file's name
// can follow directly.
inline constexpr std::string_view MsgFileTooLarge = "ERROR: File too large! - ";
inline constexpr std::string_view MsgNotEnoughMemory = "ERROR: Not enough memory! - ";
// The carriage return at the end is a line break in these messages: what is appended starts on a
// line of its own.
inline constexpr std::string_view MsgCouldNotSave = "Could not save File!\r";
inline constexpr std::string_view MsgAskSave = "Wanna save before doing this?";
inline constexpr std::string_view TitleOpenCfg = "Select ZDaemon Server Configuration";
inline constexpr std::string_view TitleSaveCfg = "Save Server Configuration as...";
// A filter is a row of pairs divided by bars, first the text to show and then the pattern. The
// pattern inside the parentheses is only for the reader; the one after the bar selects the files,
// so the two must be changed together.
inline constexpr std::string_view FilterCfg = "DOOM Server Configurations (*.cfg)|*.cfg";
// The name carries the ending that FilterCfg selects, so a file saved under it shows up in the
// open dialog.
inline constexpr std::string_view NoName = "noname.cfg";
// The file's name stands between the first two, and one of the questions follows.
inline constexpr std::string_view MsgChangedOnDisk = "Another program has changed the file\r";
// It brings the breaks on both sides: MsgChangedOnDisk, the name a.cfg, this text and MsgLoadAgain
// make four lines, with the name alone on the second and the question alone on the last.
inline constexpr std::string_view MsgChangedSince = "\rsince it was loaded or saved here.\r";
inline constexpr std::string_view MsgOverwriteChanged = "Overwrite it with the text in the editor?";
inline constexpr std::string_view MsgLoadAgain = "Load it again?";
// The bar over the editor: said once, without taking the keys being typed.
inline constexpr std::string_view BarChangedOnDisk =
    " has been changed by another program since it was loaded or saved here.";
inline constexpr std::string_view BarReload = "&Reload";
inline constexpr std::string_view BarKeep = "&Keep this text";
inline constexpr std::string_view BarBinary =
    "This file is mostly not text (a program, an archive or a picture?): it is shown "
    "read-only and is not written unless you choose to edit it.";
inline constexpr std::string_view BarEditAnyway = "&Edit anyway";
// It ends with a colon and a space because the kind of line end is appended.
inline constexpr std::string_view BarMixedEnds =
    "The file's line ends are mixed; it is saved with the kind most of its lines end with: ";
inline constexpr std::string_view BarLoneCr =
    "The file's lines end with a lone CR, which the server reads as one single line; the CRs "
    "are kept when it is saved.";
inline constexpr std::string_view BarCut =
    "The routing stopped at its size limit: what would follow its last line is missing.";
inline constexpr std::string_view BarCutEffective =
    "This is the effective configuration of the cut routing: whatever the limit left out is "
    "missing from it.";
inline constexpr std::string_view CaptionUntitled = "Untitled";

// The find bar and Go to line.
inline constexpr std::string_view FindFind = "F&ind:";
// The eight labels from FindFind to FindReplaceAll use the access keys i, n, v, m, w, p, l and a,
// each once. That is why some of them mark a letter in the middle of the word; a new label needs a
// letter not yet taken.
inline constexpr std::string_view FindNext = "&Next";
inline constexpr std::string_view FindPrevious = "Pre&vious";
inline constexpr std::string_view FindCase = "&Match case";
inline constexpr std::string_view FindWord = "&Whole words";
inline constexpr std::string_view FindReplaceWith = "Re&place with:";
inline constexpr std::string_view FindReplace = "Rep&lace";
inline constexpr std::string_view FindReplaceAll = "Replace &all";
inline constexpr std::string_view FindNotFound = "Not found";
inline constexpr std::string_view FindWrapped = "Continued from the other end";
// The number takes the place of %1, so 3 gives "3 replaced". The marker has to survive a
// rewording, or the number has nowhere to go.
inline constexpr std::string_view FindReplaced = "%1 replaced";
inline constexpr std::string_view GoToLineCaption = "Go to line";
// Here %1 stands for the highest line number allowed: a text of 120 lines gives "Line (1 to
// 120):". Counting starts at 1, not 0.
inline constexpr std::string_view GoToLineLabel = "Line (1 to %1):";
// After the file's name.
inline constexpr std::string_view MsgAskSaveUtf8 =
    "\rThe text holds characters that the file's encoding, Latin-1, cannot hold.\r"
    "Save the file as UTF-8?";
inline constexpr std::string_view MsgReadOnlyFile = "\rThe file is read-only. Choose another name.";
// A name with a line break in it would also not survive the recent list, which holds one path a
// line.
inline constexpr std::string_view MsgLineBreakInName =
    "\rThe name holds a line break. Choose another name.";
inline constexpr std::string_view MsgNoSuchFolder =
    "\rThe folder does not exist. Choose another name.";
inline constexpr std::string_view TitleExportRouting = "Export Routing as...";
// Two pairs: the first shows text files only, the second, whose pattern is a bare star, shows
// files with or without an ending.
inline constexpr std::string_view FilterRouting = "Routing (*.txt)|*.txt|All Files (*)|*";
// It starts with a hyphen so that it can be joined to a name: "server" gives "server-routing.txt".
// NoNameRouting is the same without a name and therefore without the hyphen.
inline constexpr std::string_view RoutingFileSuffix = "-routing.txt";
inline constexpr std::string_view NoNameRouting = "routing.txt";
inline constexpr std::string_view MsgCouldNotExport = "Could not export Routing!\r";

// Files and settings.
inline constexpr std::string_view MarkerNotFound = "[ERROR: File not found! - ";
// Closes the bracket that MarkerNotFound opens, with the file's name between them: "[ERROR: File
// not found! - maps.cfg]". MarkerFatal, RouteTooDeep and RouteTooLarge hold both brackets
// themselves and take no ending.
inline constexpr std::string_view MarkerEnd = "]";
inline constexpr std::string_view MarkerFatal = "[ERROR: Fatal error while a file operation!]";
inline constexpr std::string_view MsgUnexpectedFileError = "Unexpected file error!";
inline constexpr std::string_view IniFileName = "vsl.ini";
// RecentFilesPath puts this straight after the folder of the settings file, which keeps its
// separator, so the name must not start with one. After a renaming the old file would no longer be
// found and the list would start empty.
inline constexpr std::string_view RecentFileName = "recent.txt";  // beside vsl.ini
// StateFilePath joins this to the folder in the same way. A new name would make LoadState return
// an empty state, so the stored window placement and options would fall back to their defaults.
inline constexpr std::string_view StateFileName = "state.ini";    // beside vsl.ini
inline constexpr std::string_view DesktopEntryName = "vostrel.desktop";
inline constexpr std::string_view MsgCouldNotWriteIni = "Could not write vsl.ini!";
// After the settings file's name.
inline constexpr std::string_view MsgIniTooLarge =
    "\ris larger than 1 MiB: it is no settings file of Vostrel and was not read.";
// The break at the start ends the line with the settings file's name; the colon and space at the
// end lead over to the lines that were left out.
inline constexpr std::string_view MsgIniControlCharacter =
    "\rholds control characters in values; these lines were left out: ";
// Why a save failed, said after the file's name.
inline constexpr std::string_view MsgLinkLoop =
    "The name is a symbolic link that leads round in a loop; nothing was written and the link "
    "stays as it is.";
// The sentence is left open after "in", so the place meant for the copy has to follow.
// MsgOldContentsKept ends the same way.
inline constexpr std::string_view MsgNoKeptCopy =
    "Its folder takes no new file, so it would be written over where it stands, and its "
    "contents could not be kept safe first in ";
inline constexpr std::string_view MsgOldContentsKept = "Its earlier contents are kept in ";
// A kept copy found at the start: the target, then the copy, between these.
inline constexpr std::string_view MsgKeptCopyFound = "A save of\r";
// Opens and ends with a break, so the target above it and the copy below it each get a line to
// themselves, however long their paths are.
inline constexpr std::string_view MsgKeptCopyWhere =
    "\rmay not have completed. Its contents from before that save are kept in\r";
// The two breaks at the start end the line with the copy's path and leave an empty line before the
// question. The text promises what No and Cancel do, so it must change together with the handling
// of those answers.
inline constexpr std::string_view MsgKeptCopyQuestion =
    "\r\rPut them back into the file?\r(No removes the kept copy; Cancel asks again at the next "
    "start.)";
inline constexpr std::string_view MsgKeptCopyNotPutBack =
    "Could not put the kept contents back into\r";
// "Preferences are wrong!", the reason on a line of its own, "Correct them!".
inline constexpr std::string_view MsgPrefsWrong = "Preferences are wrong!\r";
inline constexpr std::string_view MsgPrefsCorrect = "\rCorrect them!";
inline constexpr std::string_view MsgPrefsNoServer = "No server program is chosen yet.";
// Unlike MsgPrefsNoServer, which is a full sentence, this reason needs the program's path after
// it. Either one fits between MsgPrefsWrong and MsgPrefsCorrect.
inline constexpr std::string_view MsgPrefsServerMissing = "The server program is missing: ";

// Preferences dialog.
inline constexpr std::string_view PrefCaption = "Preferences";
inline constexpr std::string_view PrefGroup = "Server (in DOOM directory)";
inline constexpr std::string_view PrefBrowse = "&Browse...";
inline constexpr std::string_view PrefPath = "Path";
inline constexpr std::string_view PrefExe = "Executable";
inline constexpr std::string_view PrefOk = "&OK";
inline constexpr std::string_view PrefCancel = "&Cancel";
inline constexpr std::string_view TitleSelectServer = "Select DOOM server! (for example ZDeamon)";
// Programs on Windows end in .exe and can be filtered by it. Elsewhere they usually have no
// ending, so FilterServerOther has to let all names through.
inline constexpr std::string_view FilterServerWindows = "DOOM Server (*.exe)|*.exe";
inline constexpr std::string_view FilterServerOther = "DOOM Server (*)|*";

// Routing.
inline constexpr std::string_view RouteTooDeep = "[ERROR: Too many recursions!]";
inline constexpr std::string_view RouteTooLarge = "[ERROR: Routing too large!]";
// What Check Syntax shows when the server would complain of nothing.
inline constexpr std::string_view SyntaxClean = "[Syntax OK: the check finds nothing]";
// Over the panes while a Route command takes longer than half a second.
inline constexpr std::string_view PaneBusy = "Working... Press Esc to cancel.";
// A Route command that ran out of memory; the routing pane stays as it was.
inline constexpr std::string_view MsgPaneWorkFailed = "Not enough memory for this command!";

// Command-line tool.
inline constexpr std::string_view CliUsage =
    "Usage: vostrel-cli COMMAND ...\n"
    "  route FILE [--doomdir DIR] [--origin]\n"
    "                                  print the routing of FILE\n"
    "  effective FILE [--doomdir DIR] [--origin]\n"
    "                                  print the routing without comments and overridden commands\n"
    "  values FILE [--doomdir DIR] [-- SERVER-ARGS...]\n"
    "                                  print what the server ends up with: its variables, maps\n"
    "                                  and aliases; its complaints on standard error\n"
    "  check FILE [--doomdir DIR] [-- SERVER-ARGS...]\n"
    "                                  print what the server will refuse, change or stop on,\n"
    "                                  as FILE:LINE: KIND: MESSAGE; status 0 clean, 1 warnings\n"
    "                                  or notes, 3 an error\n"
    "  run FILE [--doomdir DIR] [--restart N/M]\n"
    "                                  start the server on FILE with the choices of the last\n"
    "                                  start, its console passed both ways and logged; Ctrl+C\n"
    "                                  stops it; restarted at most N times in M minutes\n"
    "  unit FILE [--doomdir DIR] [--restart N/M]\n"
    "                                  print a systemd service unit for that run (5/10)\n"
    "  dmflags VALUE                   print the dmflags number and the flags it sets\n"
    "  dmflags2 VALUE                  print the dmflags2 number and the flags it sets\n"
    "  dmflags3 VALUE                  print the dmflags3 number and the flags it sets\n"
    "  --help                          print this text\n"
    "  --version                       print the version\n"
    "DIR is the DOOM directory against which relative exec paths are resolved; without it,\n"
    "the doomdir of the editor's vsl.ini, else the folder of FILE. --origin puts before each\n"
    "line the FILE:LINE: it comes from (a header and an error line: the exec line).\n"
    "values and check run FILE as the server's -cfg, in DIR, with SERVER-ARGS (+ commands,\n"
    "-file, -iwad, ...); without \"--\", with the entries ticked at the editor's last start.\n";
inline constexpr std::string_view CliOtherBits = "other bits: ";
// It breaks off after "in" so that the place of the settings can be named; without that addition
// the sentence is incomplete.
inline constexpr std::string_view CliNoServer =
    "ERROR: No server executable is set: set it in the editor's preferences, in ";
inline constexpr std::string_view CliOutputError = "ERROR: Could not write the output!";

// DmFlags dialog.
inline constexpr std::string_view CaptionDmFlags = "DmFlags";
inline constexpr std::string_view CaptionDmFlags2 = "DmFlags2";
inline constexpr std::string_view CaptionDmFlags3 = "DmFlags3";
inline constexpr std::string_view FlagsOk = "OK";
inline constexpr std::string_view FlagsCancel = "&Cancel";

// Run dialog and the server start.
inline constexpr std::string_view RunCaption = "Run DOOM Server";
inline constexpr std::string_view RunServer = "&Run Server!";
inline constexpr std::string_view RunClose = "&Close";
inline constexpr std::string_view RunAddArgs = "Additional Arguments:";
inline constexpr std::string_view RunPwads = "PWADs";
inline constexpr std::string_view RunArgs = "Arguments";
inline constexpr std::string_view RunResetMarker = "//reset";
inline constexpr std::string_view RunCommand = "Command:";
inline constexpr std::string_view RunCopy = "Co&py";
// The space at the end belongs to the text, since the folder follows without another one.
inline constexpr std::string_view TipRunsIn = "Runs in ";
inline constexpr std::string_view RunChecking = "Checking the launch...";
inline constexpr std::string_view RunCheckStops =
    "The check found an error: the server will not start as it stands.";
inline constexpr std::string_view RunAnyway = "Run a&nyway";
inline constexpr std::string_view RunCancelStart = "Cancel";
inline constexpr std::string_view RunStartCancelled = "Start cancelled";
// The order decides the result: if an argument sets a value to 8 and the file sets the same one to
// 16, the server ends up with 16. An argument for a setting that the file leaves alone keeps its
// effect.
inline constexpr std::string_view RunPlusFirst =
    "The server runs the + arguments before the configuration: a setting that the file sets "
    "again ends as the file sets it.";
// The two Add buttons differ in their access keys, A here and D in RunAddArg, so that each can be
// reached by its own key. The dots belong to this one, for which TitleAddPwad names a dialog.
inline constexpr std::string_view RunAddPwad = "&Add...";
inline constexpr std::string_view RunAddArg = "A&dd";
inline constexpr std::string_view RunRemove = "Remove";
inline constexpr std::string_view RunNewArg = "New argument";
inline constexpr std::string_view TipRunLists =
    "Double-click or F2 edits an entry; Del removes it; drag to reorder.";
inline constexpr std::string_view TitleAddPwad = "Add PWAD";
// Spaces divide several patterns within one pair, while bars divide the pairs. This is therefore
// two choices, not four: the three archive endings together, or all files.
inline constexpr std::string_view FilterPwads =
    "PWADs (*.wad *.pk3 *.zip)|*.wad *.pk3 *.zip|All files (*)|*";
inline constexpr std::string_view MsgEntryNotStorable =
    "vsl.ini cannot keep an entry with a line break in it!";
inline constexpr std::string_view MsgServerStarted = "Server started";
inline constexpr std::string_view MsgServerProcess = "process";
inline constexpr std::string_view MsgServerNotStarted = "The server could not be started.";

// The server's console: the window, vostrel-cli run, the log.
inline constexpr int DefaultServerPort = 10666;
// This is a word of the server's own console language, not a text for the user, so it must stay as
// it is when the texts around it are translated.
inline constexpr std::string_view ServerQuit = "quit";
// It begins with a dot so that it can follow a name directly: "server" gives "server.console.log".
inline constexpr std::string_view ConsoleLogSuffix = ".console.log";
// This and the next two marks go in front of a line and end with a space. They differ from each
// other so that a heading, a note of the program and a typed command can be told apart in the same
// log.
inline constexpr std::string_view ConsoleLogHeading = "==== ";
inline constexpr std::string_view ConsoleNoteMark = "*** ";
inline constexpr std::string_view ConsoleTypedMark = "> ";
inline constexpr std::string_view MsgServerExited = "Server ended: exit code ";
// Kept apart from MsgServerExited because a process ended by a signal on a POSIX system has no
// exit code; the number that follows here is the signal's.
inline constexpr std::string_view MsgServerKilled = "Server ended: killed by signal ";
inline constexpr std::string_view MsgStopping = "Stopping: the server was asked to quit.";
inline constexpr std::string_view MsgEndingNow = "Stop asked again: ending the server now.";
// The number of seconds goes between this and MsgQuitIgnoredEnd, which starts with a space of its
// own: with 10 it reads "The server did not quit within 10 seconds: ending it."
inline constexpr std::string_view MsgQuitIgnored = "The server did not quit within ";
inline constexpr std::string_view MsgQuitIgnoredEnd = " seconds: ending it.";
inline constexpr std::string_view MsgLogNotWritten = "The log cannot be written: ";
inline constexpr std::string_view MsgRestartCalledOff = "Restart called off.";
// C runtimes commonly write by the line to a terminal but by the block to a pipe, so short lines
// can wait unseen until a block is full. The server is then not hanging, only late to show.
inline constexpr std::string_view MsgPipesOnly =
    "No pseudo console here: the server's output comes through a pipe, in which a server may "
    "hold it back (in blocks of 4 KiB) before it shows.";
inline constexpr std::string_view MsgServerQuiet =
    "Nothing has arrived from this server yet: it may keep its console to itself.";
// The number goes before MsgFailedStartEnd. ConsoleRestartTip promises the same rule, no restart
// after status 255 in the first seconds, so the texts have to change together.
inline constexpr std::string_view MsgFailedStart =
    "Not restarted: the server ended with status 255 within its first ";
inline constexpr std::string_view MsgFailedStartEnd =
    " seconds, so it could not start (a port in use, a missing IWAD or configuration: its last "
    "lines say which).";
// Joined with MsgRestartsIn and MsgMinutes around two numbers: 5 and 10 give "Not restarted: it
// has been restarted 5 times in 10 minutes".
inline constexpr std::string_view MsgGiveUp = "Not restarted: it has been restarted ";
inline constexpr std::string_view MsgRestartsIn = " times in ";
inline constexpr std::string_view MsgMinutes = " minutes";
inline constexpr std::string_view MsgRestarting = "Restarting in ";
// With 3, 2, 5 and 10 the pieces from MsgRestarting to MsgRestartIn and then MsgMinutes read
// "Restarting in 3 seconds (restart 2 of 5 in 10 minutes". The parenthesis opened here is closed
// by none of them, so the joining code has to add it.
inline constexpr std::string_view MsgRestartNumber = " seconds (restart ";
inline constexpr std::string_view MsgRestartOf = " of ";
inline constexpr std::string_view MsgRestartIn = " in ";
inline constexpr std::string_view RunDetached = "Start de&tached";
inline constexpr std::string_view TipRunDetached =
    "The server runs on its own, without a console window (as in earlier versions).";
inline constexpr std::string_view ConsoleCaption = "Server console";
inline constexpr std::string_view ConsoleLogLabel = "Log: ";
// Takes the place of the path after ConsoleLogLabel, so that the line reads "Log: (none)" instead
// of ending in nothing.
inline constexpr std::string_view ConsoleNoLog = "(none)";
inline constexpr std::string_view ConsoleCommandHint =
    "Console command, for example maplist or say TEXT (Up, Down: the earlier ones)";
// The e is marked because S belongs to ConsoleStop; ConsoleRestart has R and ConsoleRestartOn has
// w.
inline constexpr std::string_view ConsoleSend = "S&end";
inline constexpr std::string_view ConsoleRestartOn = "Restart &when it dies";
inline constexpr std::string_view ConsoleRestartTip =
    "Starts the server again when it ends without Stop or a typed quit, a few seconds later, "
    "at most so many times in so many minutes; never after status 255 in its first seconds.";
// Together with the two suffixes below it forms a sentence around two numbers: "at most 5 times in
// 10 minutes". The spaces next to the numbers are part of the texts.
inline constexpr std::string_view ConsoleRestartCountPrefix = "at most ";
inline constexpr std::string_view ConsoleRestartCountSuffix = " times in";
inline constexpr std::string_view ConsoleRestartCountName = "Restarts at most";
inline constexpr std::string_view ConsoleRestartMinutesSuffix = " minutes";
inline constexpr std::string_view ConsoleRestartMinutesName = "Within minutes";
inline constexpr std::string_view ConsoleRestart = "&Restart";
inline constexpr std::string_view ConsoleStop = "&Stop";
// Written small, for use within a line, as in "port 10666" with DefaultServerPort. MsgPortTaken
// has the capital because it opens a sentence.
inline constexpr std::string_view ConsolePort = "port ";
inline constexpr std::string_view ConsoleStopping = "Stopping...";
inline constexpr std::string_view ConsoleEndedAt = " at ";
inline constexpr std::string_view ConsoleWaiting = "Waiting to restart...";
inline constexpr std::string_view MsgConsoleStillRuns = "This server is still running:\r";
// The first break ends the line with the server's name and the second leaves an empty line before
// the question.
inline constexpr std::string_view MsgConsoleStopIt =
    "\r\rStop it? (No leaves it running, its log written on.)";
// Neither this nor MsgStopServers holds a line break, unlike the pair for a single server, so the
// breaks around the list of servers have to come from the code that joins them.
inline constexpr std::string_view MsgServersStillRun = "These servers are still running:";
inline constexpr std::string_view MsgStopServers =
    "Stop them all? (No leaves them running, their logs written on.)";
inline constexpr std::string_view MsgPortTaken = "Port ";
inline constexpr std::string_view MsgPortTakenBy = " is held by the server of ";
// It starts with the full stop that ends the sentence after the name: "Port 10666 is held by the
// server of a.cfg." The advice then begins on a new line.
inline constexpr std::string_view MsgPortTakenEnd =
    ".\rGive this start another -port, or stop that server first.";
inline constexpr std::string_view MsgRelayEnded =
    "Server ended (left running by the editor: its exit code is not known here)";
inline constexpr std::string_view MsgSaveFirst =
    "Save your work or\ropen a new file before doing this!";
// The texts from here to the end match failures that ShellExecute on Windows can report, such as
// SE_ERR_OOM and SE_ERR_NOASSOC.
inline constexpr std::string_view MsgRunOutOfResources =
    "The operating system is out of memory resources.";
// This is for a program missing from a folder that exists; MsgRunPathNotFound is for a folder that
// is itself missing. Both point to the preferences, where the path and the executable are separate
// entries.
inline constexpr std::string_view MsgRunNotFound =
    "DOOM server application not found.\rTry to correct preferences!";
inline constexpr std::string_view MsgRunPathNotFound =
    "Path for DOOM server application not found.\rTry to correct preferences!";
inline constexpr std::string_view MsgRunAccessDenied =
    "The operating system denied access to the specified file.";
inline constexpr std::string_view MsgRunOom =
    "There was not enough memory to complete the operation.";
inline constexpr std::string_view MsgRunBadFormat = "The .EXE file is invalid.";
inline constexpr std::string_view MsgRunShare = "A sharing violation occurred.";
inline constexpr std::string_view MsgRunAssocIncomplete =
    "The filename association is incomplete or invalid.";
inline constexpr std::string_view MsgRunNoAssoc =
    "There is no application associated with the given filename extension.";
inline constexpr std::string_view MsgRunDllNotFound =
    "The specified dynamic-link library was not found.";

}  // namespace Const
