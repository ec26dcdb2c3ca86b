// The main window: layout and menu, pane sizing, change tracking, loading and saving, the
// document commands with their prompt, the Route menu, flags and Save & Run.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gmock/gmock.h>

#include <QAccessible>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/run/ULastStart.h"
#include "core/settings/UIni.h"
#include "core/settings/UState.h"
#include "core/text/UConfig.h"
#include "core/text/UConst.h"
#include "core/text/UCustomString.h"
#include "core/text/UTxtFile.h"
#include "gui/UEditorPane.h"
#include "gui/UHighlight.h"
#include "gui/UMessageBar.h"
#include "gui/UNulMark.h"
#include "gui/UPaneWork.h"
#include "gui/support/EditorFixture.h"
#include "gui/support/Palettes.h"
#include "support/ScopedState.h"
#include "support/WadBytes.h"
#ifdef _WIN32
#include "support/LockedFile.h"
#else
#include "support/FileSizeLimit.h"
#endif

namespace fs = std::filesystem;

namespace {

// "Could not save File!", the file on the next line, and the system's reason on a line of its
// own after it (a full disk, a read-only file system, a folder that is gone).
testing::Matcher<std::string> SaveFailure(const std::string& path) {
  return testing::AllOf(testing::StartsWith("Could not save File!\r" + path + "\r"),
                        testing::Not(testing::EndsWith("\r")));
}

// A place where every write fails and nothing is replaced: a device that takes no bytes, or on
// Windows a file that another program holds open.
class TFullTarget {
 public:
  explicit TFullTarget([[maybe_unused]] const TTempDir& dir)
#ifdef _WIN32
      : Path(dir.Write("held.cfg", "held")),
        Held(Path){}
#else
      : Path("/dev/full") {
  }
#endif
        std::string Path;

 private:
#ifdef _WIN32
  TLockedFile Held;
#endif
};

class FmMainTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    UsableSettings();
  }
  // A window that has been shown and has passed its activation hook.
  void Start(const std::string& startFile = {}) {
    Create(startFile);
    ShowMain();
    Fake.Shown.clear();
  }
  void SetEditor(const std::string& bytes) {
    Editor()->setPlainText(ToPane(bytes, TTextEncoding::Utf8));
  }
  // The text as a file's, loaded and unmodified.
  void LoadText(const std::string& bytes) { OpenFile(Doom.Write("loaded.cfg", bytes)); }
  void ResizeOverall(int width, int height) {
    const QSize frame = Main->frameGeometry().size() - Main->size();
    Main->resize(width - frame.width(), height - frame.height());
  }
  void Key(QKeyCombination key) {
    QTest::keyClick(Editor(), key.key(), key.keyboardModifiers());
    AwaitWork();
  }
  // A double-click on a line (0-based) of the routing pane, or Enter with the caret on it; what
  // it opens comes once the event is done.
  void DoubleClickRouting(int line) {
    Routing()->SetCaret({line, 0});
    const QPoint at = Routing()->CharacterRect(Routing()->Caret()).center() + QPoint(2, 0);
    QTest::mouseDClick(Routing()->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
  }
  void EnterOnRouting(int line) {
    Routing()->SetCaret({line, 0});
    QTest::keyClick(Routing(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  // Where the editor's caret is: the document and its 1-based line.
  std::pair<std::string, int> Caret() const {
    return {Main->DocumentName(), Editor()->textCursor().blockNumber() + 1};
  }
};

TEST_F(FmMainTest, Start_withoutArgument_isEmptyUntitledAndSized) {
  Start();
  EXPECT_EQ(Main->windowTitle(), "Vostrel");
  EXPECT_EQ(Main->frameGeometry().size(), QSize(700, 500));
  EXPECT_EQ(Main->DocumentName(), "?");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(Main->EditorText(), "");
  EXPECT_EQ(Main->RoutingText(), "");
  EXPECT_EQ(Main->RouteHeight(), 1);
  EXPECT_EQ(Widget("PnTop")->height(), 1);
  EXPECT_TRUE(Main->RouteGrey());
  EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Editor(); }));
  EXPECT_EQ(Routing()->toolTip(), "Routing");
  // Offered to assistive tools as read-only text, as a text pane is.
  QAccessibleInterface* routing = QAccessible::queryAccessibleInterface(Routing());
  ASSERT_NE(routing, nullptr);
  EXPECT_NE(routing->textInterface(), nullptr);
  EXPECT_TRUE(routing->state().readOnly);
  EXPECT_EQ(Editor()->toolTip(), "Server configuration");
  Routing()->setFocus();
  QTest::keyClick(Routing(), Qt::Key_Tab);  // Tab moves between the panes, types nothing
  EXPECT_EQ(QApplication::focusWidget(), Editor());
  QTest::keyClick(Editor(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Routing());
  EXPECT_EQ(Main->EditorText(), "");
  for (const char* name : {"PnLeft", "PnTop", "MeRoute", "Splitter", "PnBottom", "MeEdit"})
    EXPECT_NE(Main->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(Main->menuBar()->objectName(), "MM");

  ResizeOverall(100, 100);
  EXPECT_GE(Main->frameGeometry().width(), 400);
  EXPECT_GE(Main->frameGeometry().height(), 250);
}

TEST_F(FmMainTest, Menu_itemsCaptionsShortcutLabelsAndStates) {
  Start();
  struct TRow {
    const char* Name;
    const char* Caption;
    const char* Label;
    bool Visible;
    bool Enabled;
  };
  const TRow rows[] = {
      {"MMNew", "&New", "Strg+N", true, true},
      {"MMOpen", "&Open...", "F3", true, true},
      {"MMSave", "&Save", "F6", true, true},
      {"MMSaveAs", "Save &as...", "F2", true, true},
      {"Saveroutingas1", "&Export routing...", "Umsch+F2", true, true},
      {"MMPrint", "&Print actual File", "Strg+P", false, false},
      {"MMPrintRouting", "Print &routing", "Strg+Alt+P", false, false},
      {"MMPref", "Pre&ferences...", "F4", true, true},
      {"MMAbout", "About...", "F1", true, true},
      {"MMQuit", "&Quit", "F10", true, true},
      {"MMRoute", "&Route", "Strg+R", true, true},
      {"MMDelComments", "Delete comm&ents", "Strg+E", true, true},
      {"MMDelDoub", "Delete &double commands", "Strg+D", true, true},
      {"MMDelBoth", "Route && Delete &both", "Strg+B", true, true},
      {"MMDmFlags", "Edit / insert Dm&Flags...", "Strg+F", true, true},
      {"MMDmFlags2", "Edit / insert DmFlags&2...", "Strg+Alt+F", true, true},
      {"MMDmFlags3", "Edit / insert DmFlags&3...", "Strg+Umsch+F", true, true},
      {"MMChSyntax", "&Check Syntax", "Strg+Y", true, true},
      {"MMRun", "Save && &Run Current Server", "F12", true, true},
      {"MMWizard", "New with &Wizard...", "Strg+W", false, false},
      {"MMToolbar", "Show &Toolbar", "Strg+T", false, false},
      {"ShowVisualization1", "Show &Visualization", "Strg+I", false, false},
  };
  for (const TRow& row : rows) {
    QAction* action = Action(row.Name);
    ASSERT_NE(action, nullptr) << row.Name;
    EXPECT_EQ(action->text().section(u'\t', 0, 0), row.Caption) << row.Name;
    EXPECT_EQ(action->shortcut().toString(QKeySequence::NativeText), row.Label) << row.Name;
    EXPECT_EQ(action->isVisible(), row.Visible) << row.Name;
    EXPECT_EQ(action->isEnabled(), row.Enabled) << row.Name;
  }

  // What the user sees, menu by menu: visible items, "-" for a visible separator.
  auto shown = [&](const char* menu) {
    QStringList items;
    for (QAction* a : Main->findChild<QMenu*>(menu)->actions())
      if (a->isVisible()) items << (a->isSeparator() ? "-" : a->objectName());
    return items.join(' ');
  };
  EXPECT_EQ(shown("MMFile"),
            "MMNew - MMOpen MMRecent - MMSave MMSaveAs Saveroutingas1 - MMPref - MMAbout - MMQuit");
  EXPECT_EQ(Action("MMRecent")->text(), "&Recent files");
  // The standard keys work beside the program's own, which the menu shows.
  const std::pair<const char*, const char*> keys[] = {{"MMOpen", "F3; Strg+O"},
                                                      {"MMSave", "F6; Strg+S"},
                                                      {"MMSaveAs", "F2; Strg+Umsch+S"},
                                                      {"MMQuit", "F10; Strg+Q"}};
  for (const auto& [name, labels] : keys) {
    // The menu shows both, the item's own first.
    EXPECT_EQ(Action(name)->text().section(u'\t', 1), QString(labels).replace("; ", ", ")) << name;
    EXPECT_EQ(QKeySequence::listToString(Action(name)->shortcuts(), QKeySequence::NativeText),
              labels)
        << name;
  }
  EXPECT_EQ(shown("Route1"), "MMRoute - MMDelComments MMDelDoub MMDelBoth");
  EXPECT_EQ(shown("MMTools"), "MMDmFlags MMDmFlags2 MMDmFlags3 - MMChSyntax MMRun");
  QStringList menus;
  for (QAction* a : Main->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus.join(' '), "&File &Edit &Route &Tools");
  for (const char* hidden : {"N9", "N11", "N7"}) EXPECT_FALSE(Action(hidden)->isVisible());
}

TEST_F(FmMainTest, HiddenShortcuts_doNothingAndTypeNothing) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  Type("ab");
  QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier);  // undo, so a redo could act
  const std::string before = Main->EditorText();
  Fake.Files = {Doom.Path("saved.cfg")};
  Trigger("MMSave");
  Fake.Shown.clear();
  const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::ALT | Qt::Key_P,
                                  Qt::CTRL | Qt::Key_W, Qt::CTRL | Qt::Key_T, Qt::CTRL | Qt::Key_I};
  for (const QKeyCombination key : keys) Key(key);
  EXPECT_EQ(Main->EditorText(), before);
  EXPECT_FALSE(Main->IsModified());
  EXPECT_TRUE(Fake.Shown.empty());
  EXPECT_TRUE(Fake.ModalShown.empty());
}

TEST_F(FmMainTest, Shortcuts_reachTheirCommands) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  SetEditor("a 1");
  Key(Qt::CTRL | Qt::Key_R);
  EXPECT_EQ(Main->RoutingText(), "[?]\r\na 1");
  Key(Qt::Key_F1);
  Key(Qt::Key_F4);
  EXPECT_EQ(Fake.ModalShown, (std::vector<std::string>{"FmAbout", "FmProp"}));
  Key(Qt::Key_F3);  // Modified: the prompt comes first; Escape answers Cancel
  ASSERT_EQ(Fake.Texts(), std::vector<std::string>{"Wanna save before doing this?"});
  EXPECT_EQ(Fake.Shown[0].Buttons, unsigned(mbYes | mbNo | mbCancel));
  EXPECT_EQ(Fake.Shown[0].Type, TMsgDlgType::Warning);
}

// Each document command answers to its own key and to the standard one, from the editor pane.
TEST_F(FmMainTest, StandardKeys_reachTheSameCommandsAsTheProgramsOwn) {
  struct TCase {
    QKeyCombination Key;
    const char* Shows;  // the dialog it opens; nullptr: it closes the window
  } cases[] = {
      {Qt::Key_F3, "Select ZDaemon Server Configuration"},
      {Qt::CTRL | Qt::Key_O, "Select ZDaemon Server Configuration"},
      {Qt::Key_F6, "Save Server Configuration as..."},  // untitled: Save is Save as
      {Qt::CTRL | Qt::Key_S, "Save Server Configuration as..."},
      {Qt::Key_F2, "Save Server Configuration as..."},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Save Server Configuration as..."},
      {Qt::SHIFT | Qt::Key_F2, "Export Routing as..."},
      {Qt::Key_F10, nullptr},
      {Qt::CTRL | Qt::Key_Q, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(QKeySequence(c.Key).toString().toStdString());
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    Key(c.Key);
    if (c.Shows)
      EXPECT_EQ(Fake.Texts(), std::vector<std::string>{c.Shows});
    else
      EXPECT_TRUE(Main->IsClosing());
    EXPECT_EQ(Main->EditorText(), "");  // no key reached the text
    Main->hide();
  }
}

TEST_F(FmMainTest, Caption_namesTheFileAndItsUnsavedChanges) {
  Start();
  EXPECT_EQ(Main->windowTitle(), "Vostrel");
  Type("x");
  EXPECT_EQ(Main->windowTitle(), u"Untitled* \u2013 Vostrel");  // no file, but changes
  Editor()->undo();
  EXPECT_EQ(Main->windowTitle(), "Vostrel");  // undone back to the text it began with
  EXPECT_FALSE(Main->IsModified());
  const std::string cfg = Doom.Write("cfg/server.cfg", "a 1");
  OpenFile(cfg);
  EXPECT_EQ(Main->windowTitle(), u"server.cfg \u2013 Vostrel");
  Type("x");
  EXPECT_EQ(Main->windowTitle(), u"server.cfg* \u2013 Vostrel");
  Trigger("MMSave");
  EXPECT_EQ(Main->windowTitle(), u"server.cfg \u2013 Vostrel");
  Type("z");
  Editor()->undo();  // back to the saved text: no changes to ask about
  EXPECT_EQ(Main->windowTitle(), u"server.cfg \u2013 Vostrel");
  EXPECT_FALSE(Main->IsModified());
  Editor()->redo();
  EXPECT_TRUE(Main->IsModified());
  Editor()->undo();
  Type("y");
  Fake.Files = {Doom.Path("gone/other.cfg")};  // the new name, though the write fails
  Trigger("MMSaveAs");
  EXPECT_EQ(Main->windowTitle(), u"other.cfg* \u2013 Vostrel");
  Fake.Files = {Doom.Path("M\xC3\xBCller & Co.cfg")};
  Trigger("MMSaveAs");
  EXPECT_EQ(Main->windowTitle(), u"M\u00FCller & Co.cfg \u2013 Vostrel");
  Fake.Files = {Doom.Path("missing.cfg")};
  Trigger("MMOpen");  // a failed load leaves the text without a file
  EXPECT_EQ(Main->windowTitle(), "Vostrel");
  OpenFile(cfg);
  Trigger("MMNew");
  EXPECT_EQ(Main->windowTitle(), "Vostrel");
}

// 14 pixels a line and 24 around them where the font and frame allow, more where they need
// more: a short routing is shown whole, without scrolling.
TEST_F(FmMainTest, FitRoutePane_growsToShowItsLinesWithinTheWindow) {
  Start();
  auto lines = [](int n) {  // an editor text that routes to n lines, with its header
    std::string text;
    for (int i = 1; i < n; ++i) AppendLine(text, "x " + std::to_string(i));
    return text;
  };
  const int step = Main->RouteLineStep();
  const int chrome = Main->RouteChrome();
  EXPECT_GE(step, 14);
  EXPECT_GE(chrome, 24);
  // The last line of the routing is inside the pane's view, whole, and nothing is scrolled.
  auto allShown = [&](int n) {
    QApplication::processEvents();
    TRouteView& pane = *Routing();
    return pane.verticalScrollBar()->value() == 0 && pane.LineCount() == n &&
           pane.CharacterRect({n - 1, 0}).bottom() < pane.viewport()->height();
  };
  for (int n : {3, 8, 20}) {
    DragRouteTo(0);
    SetEditor(lines(n));
    Trigger("MMRoute");
    EXPECT_EQ(Main->RouteHeight(), n * step + chrome) << n;
    EXPECT_TRUE(allShown(n)) << n << " lines";
  }
  SetEditor(lines(40));
  Trigger("MMRoute");
  EXPECT_EQ(Main->RouteHeight(), 372);  // the window's height less 128

  DragRouteTo(0);
  Routing()->Clear();
  Trigger("MMDelComments");  // an empty routing counts as one line
  EXPECT_EQ(Main->RouteHeight(), step + chrome);

  DragRouteTo(200);
  SetEditor(lines(3));
  Trigger("MMRoute");
  EXPECT_EQ(Main->RouteHeight(), 200);
  EXPECT_EQ(Widget("PnTop")->height(), 200);
}

// The size and the routing pane's height the last run ended with come back at the next start,
// kept in state.ini beside vsl.ini, which keeps its own format.
TEST_F(FmMainTest, WindowPlace_isRememberedForTheNextStart) {
  Start();
  ResizeOverall(760, 560);  // within the offscreen screen's 800 x 600
  DragRouteTo(150);
  Trigger("MMQuit");
  ASSERT_TRUE(Main->IsClosing());
  const std::string state = TTempDir::Read(Ini.Path("state.ini"));
  EXPECT_NE(state.find("window.width \"760\""), std::string::npos) << state;
  EXPECT_NE(state.find("window.routeheight \"150\""), std::string::npos) << state;
  EXPECT_EQ(IniText().find("window"), std::string::npos);
  Start();
  EXPECT_EQ(Main->frameGeometry().size(), QSize(760, 560));
  EXPECT_EQ(Main->RouteHeight(), 150);
}

// Ctrl+H opens the find bar over the editor's text, Ctrl+G goes to a line; neither key was
// taken before. The editor shows its line numbers.
TEST_F(FmMainTest, FindBarAndGoToLine_fromTheEditMenu) {
  Start();
  SetEditor("a 1\r\nb 2\r\nc 3");
  Key(Qt::CTRL | Qt::Key_H);
  auto* find = Main->findChild<QLineEdit*>("EdFind");
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), find);
  QTest::keyClicks(find, "B 2");
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_EQ(Editor()->textCursor().selectedText(), "b 2");
  EXPECT_EQ(Main->EditorText(), "a 1\r\nb 2\r\nc 3");  // nothing typed into the text

  Fake.Modal.push_back([](QDialog& d) {
    auto& line = dynamic_cast<QInputDialog&>(d);
    EXPECT_EQ(line.intMaximum(), 3);
    line.setIntValue(3);
    line.accept();
    return d.result();
  });
  Key(Qt::CTRL | Qt::Key_G);
  EXPECT_EQ(Fake.ModalShown, std::vector<std::string>{"FmGoToLine"});
  EXPECT_EQ(Editor()->textCursor().blockNumber(), 2);
  EXPECT_GT(Widget("LineNumbers")->width(), 0);
  EXPECT_EQ(Editor()->viewport()->x(), Widget("LineNumbers")->width() + Editor()->frameWidth());
}

TEST_F(FmMainTest, FormResize_onlyShrinksTheRoutingPane) {
  Start();
  DragRouteTo(300);
  EXPECT_EQ(Main->RouteHeight(), 300);
  ResizeOverall(700, 300);
  EXPECT_EQ(Main->OverallHeight(), 300);
  EXPECT_EQ(Main->RouteHeight(), 172);
  ResizeOverall(700, 500);
  EXPECT_EQ(Main->RouteHeight(), 172);
}

TEST_F(FmMainTest, Splitter_dragSetsHeightClosesSmallAndKeepsEditorRoom) {
  Start();
  QWidget* bar = Widget("Splitter");
  const int stack = Widget("PnLeft")->height();
  struct TDrag {
    int To;  // where the top of the bar is dropped, in PnLeft
    int Height;
  } drags[] = {{120, 120}, {30, 0}, {31, 31}, {stack, stack - 3 - 30}};
  for (const TDrag& drag : drags) {
    DragRouteTo(60);
    ASSERT_EQ(Main->RouteHeight(), 60);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 1));
    QTest::mouseMove(bar, QPoint(5, drag.To - 60 + 1));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, drag.To - 60 + 1));
    EXPECT_EQ(Main->RouteHeight(), drag.Height) << drag.To;
  }
}

TEST_F(FmMainTest, RoutingColour_greyFromEditUntilNextRoute) {
  const std::string cfg = Doom.Write("a.cfg", "a 1\r\n");
  Start(cfg);
  EXPECT_TRUE(Main->RouteGrey());
  Trigger("MMRoute");
  EXPECT_FALSE(Main->RouteGrey());
  EXPECT_FALSE(Main->IsModified());

  OpenFile(cfg);  // the same text: no change event
  EXPECT_FALSE(Main->RouteGrey());

  Type("x");
  EXPECT_TRUE(Main->RouteGrey());
  EXPECT_TRUE(Main->IsModified());
  Trigger("MMSave");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_TRUE(Main->RouteGrey());
  Trigger("MMDelDoub");  // filters keep the colour
  EXPECT_TRUE(Main->RouteGrey());
  Trigger("MMDelBoth");
  EXPECT_FALSE(Main->RouteGrey());
}

// The out-of-date routing looks dimmed and still reads at 4.5:1 on the pane, in a light and
// in a dark scheme.
TEST_F(FmMainTest, RoutingColour_greyIsReadableInEitherScheme) {
  const auto check = [this](const char* scheme) {
    SCOPED_TRACE(scheme);
    const QPalette pane = Routing()->palette();
    const QColor base = pane.color(QPalette::Base);
    const double grey = ContrastRatio(Routing()->InkOf(0), base);

    const double text = ContrastRatio(QApplication::palette().color(QPalette::Text), base);
    EXPECT_GE(grey, 4.5);
    EXPECT_LT(grey, text * 0.75);  // still plainly dimmed
  };
  {
    TScopedPalette light(LightPalette());
    Start();
    ASSERT_TRUE(Main->RouteGrey());
    check("light");
    Main->hide();
  }
  TScopedPalette dark(DarkPalette());
  Start();
  check("dark");
  Trigger("MMRoute");
  EXPECT_EQ(Routing()->InkOf(0), DarkPalette().color(QPalette::Text));
}

TEST_F(FmMainTest, RouteMenu_routesAndFiltersThePane) {
  Doom.Write("maps.cfg", "// maps\r\nmaxplayers 16\r\nmap map01\r\n");
  Start();
  const std::string server =
      Doom.Write("server.cfg",
                 "// defaults\r\nsv_hostname \"Old\"\r\nmaxplayers 8\r\nexec maps.cfg\r\n"
                 "sv_hostname \"My Server\"");
  OpenFile(server);
  const std::string header = "  [" + Doom.Dir() + "maps.cfg]";
  Trigger("MMRoute");
  EXPECT_EQ(Main->RoutingText(), "[" + server +
                                     "]\r\n// defaults\r\nsv_hostname \"Old\"\r\n"
                                     "maxplayers 8\r\n" +
                                     header +
                                     "\r\n  // maps\r\n  maxplayers 16\r\n  map map01\r\n"
                                     "sv_hostname \"My Server\"");
  Trigger("MMDelComments");
  Trigger("MMDelDoub");
  const std::string effective = "[" + server + "]\r\n" + header +
                                "\r\n  maxplayers 16\r\n  map map01\r\nsv_hostname \"My Server\"";
  EXPECT_EQ(Main->RoutingText(), effective);
  Routing()->Clear();
  Trigger("MMDelBoth");
  EXPECT_EQ(Main->RoutingText(), effective);
  EXPECT_FALSE(Main->IsModified());
}

TEST_F(FmMainTest, RoutingPane_doubleClickOrEnterOpensWhereTheLineCameFrom) {
  const std::string maps = Doom.Write("maps.cfg", "// maps\r\nmaxplayers 16\r\nmap map01\r\n");
  Start();
  const std::string server = Doom.Write(
      "server.cfg", "// defaults\r\nmaxplayers 8\r\nexec maps.cfg\r\nexec gone.cfg\r\nmap map07");
  OpenFile(server);
  DragRouteTo(300);
  Trigger("MMRoute");
  // 0 [server]  1 // defaults  2 maxplayers 8  3 [maps]  4 // maps  5 maxplayers 16  6 map map01
  // 7 [gone]  8 [ERROR: ...gone]  9 map map07
  const struct {
    int PaneLine;
    std::string File;
    int Line;
  } places[] = {
      {5, maps, 2},   {2, server, 2}, {3, maps, 1},    // a header: the file it names
      {0, server, 1}, {6, maps, 3},   {7, server, 4},  // a header of a missing file: its exec line
      {8, server, 4}, {9, server, 5},
  };
  for (const auto& p : places) {
    DoubleClickRouting(p.PaneLine);
    EXPECT_EQ(Caret(), std::make_pair(p.File, p.Line)) << p.PaneLine;
  }
  EXPECT_TRUE(Main->RouteGrey());  // out of date since maps.cfg was opened: same places
  EnterOnRouting(1);
  EXPECT_EQ(Caret(), std::make_pair(server, 1));
  EXPECT_EQ(QApplication::focusWidget(), Editor());
  QTest::mouseDClick(Routing()->viewport(), Qt::LeftButton, {},
                     QPoint(5, Routing()->viewport()->height() - 3));  // below the last line
  QCoreApplication::processEvents();
  EXPECT_EQ(Caret(), std::make_pair(server, 1));
  EXPECT_TRUE(Fake.Shown.empty());  // nothing was modified: no prompt

  // The document itself: only the caret moves, its changes stay without a prompt.
  Type("x");
  EnterOnRouting(9);
  EXPECT_EQ(Caret(), std::make_pair(server, 5));
  EXPECT_TRUE(Main->IsModified());
  EXPECT_TRUE(Fake.Shown.empty());
  // Another file: through the prompt; Cancel stays where it was.
  Fake.Answers = {TModalResult::Cancel};
  DoubleClickRouting(5);
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Wanna save before doing this?"});
  EXPECT_EQ(Caret(), std::make_pair(server, 5));
  EXPECT_TRUE(Main->IsModified());
  Fake.Answers = {TModalResult::No};
  DoubleClickRouting(5);
  EXPECT_EQ(Caret(), std::make_pair(maps, 2));
  EXPECT_EQ(Action("MMRecent1")->text().toStdString(), "&1 " + maps);  // opened as Open does

  // After the filters the lines kept keep their places.
  OpenFile(server);
  Trigger("MMDelBoth");  // [server] [maps] maxplayers 16 map map01 [gone] [ERROR] map map07
  DoubleClickRouting(2);
  EXPECT_EQ(Caret(), std::make_pair(maps, 2));
  OpenFile(server);
  Trigger("MMRoute");
  Trigger("MMDelComments");
  Trigger("MMDelDoub");
  EnterOnRouting(3);
  EXPECT_EQ(Caret(), std::make_pair(maps, 3));

  // A file gone since the routing is said at once; the document stays as it was.
  OpenFile(server);
  Trigger("MMRoute");
  Type("y");
  fs::remove(maps);
  Fake.Shown.clear();
  DoubleClickRouting(5);
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"ERROR: File not found! - " + maps});
  EXPECT_EQ(Main->DocumentName(), server);
  EXPECT_TRUE(Main->IsModified());
}

TEST_F(FmMainTest, RoutingPane_untitledTextGoesToItsLinesOnly) {
  Start();
  SetEditor("a 1\r\nb 2");
  Trigger("MMRoute");
  EnterOnRouting(2);
  EXPECT_EQ(Caret(), std::make_pair(std::string("?"), 2));
  const std::string other = Doom.Write("other.cfg", "o 1");
  Fake.Answers = {TModalResult::No};
  OpenFile(other);
  EnterOnRouting(2);  // that text is no longer in the editor: nothing happens
  EXPECT_EQ(Caret(), std::make_pair(other, 1));
  EXPECT_TRUE(Fake.Shown.empty());
}

TEST_F(FmMainTest, CheckSyntax_listsTheChecksFindingsWhereTheyAre) {
  Doom.Write("doom2.wad", WadBytes("IWAD", MapLumps("MAP01")));
  const std::string inc = Doom.Write("inc.cfg", "maxplayers 8\r\nset\r\n");
  Start();
  const std::string server =
      Doom.Write("server.cfg",
                 "bogus 1\r\nmaxplayers 4\r\nexec inc.cfg\r\nexec nothere.cfg\r\n"
                 "gametype 1\r\nrcon_password \"x7!Kq9\"\r\n");
  OpenFile(server);
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  Type("x");  // the editor's text is checked, unsaved changes included
  Key(Qt::CTRL | Qt::Key_Y);
  EXPECT_EQ(Main->RoutingText(),
            "command line: note: without -iwad the check assumes doom2.wad (found: doom2.wad); "
            "which one the server takes among several was not measured\r\n" +
                server + ":1: warning: Unknown command \"xbogus\"\r\n" + inc +
                ":2: warning: usage: set <variable> <value>\r\n" + server +
                ":4: warning: Could not open \"nothere.cfg\"");
  EXPECT_FALSE(Main->RouteGrey());
  EXPECT_GT(Main->RouteHeight(), 3 * Main->RouteLineStep());
  EnterOnRouting(3);
  EXPECT_EQ(Caret(), std::make_pair(server, 4));
  EnterOnRouting(0);  // the command line stands in no file
  EXPECT_EQ(Caret(), std::make_pair(server, 4));
  Fake.Answers = {TModalResult::No};
  DoubleClickRouting(2);
  EXPECT_EQ(Caret(), std::make_pair(inc, 2));

  // The launch is the last start's: with its -iwad ticked, a sound text is clean.
  ASSERT_TRUE(SaveLastStart(StateFilePath(GlobalIni.IniFile()), {{}, {"-iwad doom2.wad"}, {}, ""}));
  Trigger("MMNew");
  SetEditor("gametype 1\nrcon_password \"x7!Kq9\"\nmaxplayers 8");
  Trigger("MMChSyntax");
  EXPECT_EQ(Main->RoutingText(), "[Syntax OK: the check finds nothing]");
  Fake.Shown.clear();
  EnterOnRouting(0);
  EXPECT_EQ(Caret(), std::make_pair(std::string("?"), 1));
  EXPECT_TRUE(Fake.Shown.empty());
  SetEditor("maxplayers 8\naddmap\n");
  Trigger("MMChSyntax");
  EXPECT_EQ(Main->RoutingText(),
            "?:2: warning: addmap without a map does nothing\r\n"
            "?: error: You need to specify at least the gametype before zserv will run. (gametype "
            "is set nowhere)\r\n"
            "?: note: rcon_password is empty: nobody can administer the server remotely");
  // The complaint about a line is marked in the editor too; the others name no line.
  auto* editor = Main->findChild<TEditorPane*>("MeEdit");
  EXPECT_EQ(editor->MarkedLines(), std::vector<int>{2});
  Editor()->moveCursor(QTextCursor::Start);
  Type("// moved");  // a line put above: the mark stays with its line
  QTest::keyClick(Editor(), Qt::Key_Return);
  EXPECT_EQ(editor->MarkedLines(), std::vector<int>{3});
  Fake.Answers = {TModalResult::No};
  Trigger("MMNew");
  EXPECT_TRUE(editor->MarkedLines().empty());
}

// A file that executes itself twice, with empty lines between: its routing reads the 256 MiB
// the routing may read, seconds of work that ends with a short text.
std::string SelfExecuting(TTempDir& doom, size_t emptyLines) {
  return doom.Write("self.cfg", "exec self.cfg\nexec self.cfg\n" + std::string(emptyLines, '\n'));
}

// The work waits at its gate while the busy sign and Escape are looked at, however fast
// routing is; once let go, a cancelled routing stops on its own.
TEST_F(FmMainTest, RouteCommands_workBesideTheWindow_andEscapeCancelsThem) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  TPaneWork* work = Main->findChild<TPaneWork*>("PaneWork");
  ASSERT_NE(work, nullptr);
  SelfExecuting(Doom, 65536);
  SetEditor("a 1");
  Trigger("MMRoute");
  const std::string before = Main->RoutingText();
  SetEditor("exec self.cfg");
  ASSERT_TRUE(Main->RouteGrey());

  work->HoldJobs();
  Action("MMRoute")->trigger();
  EXPECT_TRUE(Main->IsWorking());  // the command has returned; its work goes on
  EXPECT_FALSE(Widget("LbBusy")->isVisible());
  Action("MMDelComments")->trigger();  // waits for the routing
  EXPECT_TRUE(WaitFor([this] { return Widget("LbBusy")->isVisible(); }));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Main->IsWorking());
  EXPECT_EQ(Main->RoutingText(), before);  // the pane as it was, still out of date
  EXPECT_TRUE(Main->RouteGrey());
  EXPECT_FALSE(Widget("LbBusy")->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Main->EditorText(), "exec self.cfg");

  // Commands given at once act in their order, each on what the one before it made; short
  // work shows no busy sign.
  work->ReleaseJobs();
  SetEditor("// c\r\na 1\r\na 2");
  Action("MMRoute")->trigger();
  Action("MMDelComments")->trigger();
  Action("MMDelDoub")->trigger();
  AwaitWork();
  EXPECT_EQ(Main->RoutingText(), "[?]\r\na 2");
  EXPECT_FALSE(Main->RouteGrey());
  EXPECT_FALSE(Widget("LbBusy")->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Closing while the work runs ends it: the window closes at once.
  SetEditor("exec self.cfg");
  Action("MMDelBoth")->trigger();
  ASSERT_TRUE(Main->IsWorking());
  Fake.Answers = {TModalResult::No};
  EXPECT_TRUE(Main->close());
  EXPECT_FALSE(Main->IsWorking());
  EXPECT_EQ(Main->RoutingText(), "[?]\r\na 2");
}

TEST_F(FmMainTest, RouteCommands_aTextEditedWhileItIsRoutedShowsOutOfDate) {
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  SelfExecuting(Doom, 200);  // a fraction of a second of work
  SetEditor("exec self.cfg");
  Action("MMRoute")->trigger();
  ASSERT_TRUE(Main->IsWorking());
  Type("x");
  AwaitWork();
  EXPECT_TRUE(Main->RoutingText().starts_with("[?]\r\n  [" + Doom.Path("self.cfg") + "]"));
  EXPECT_TRUE(Main->RouteGrey());
  Trigger("MMRoute");
  EXPECT_FALSE(Main->RouteGrey());
}

// A routing that stopped at its size limit says so in the bar over the pane, and the effective
// configuration made of it says that it is the cut routing's.
TEST_F(FmMainTest, RoutingPane_aCutRoutingIsAnnouncedInItsBar) {
  std::string lines;
  for (int i = 0; i < 2048; ++i) lines += "sv_hostname \"a name of thirty\"\r\n";
  Doom.Write("f0.cfg", lines);
  std::string many;
  for (int i = 0; i < 40; ++i) many += "exec f0.cfg\r\n";
  Doom.Write("f1.cfg", many);
  std::string more;
  for (int i = 0; i < 40; ++i) more += "exec f1.cfg\r\n";
  Start(Doom.Write("bomb.cfg", more));
  TMessageBar& bar = *Main->findChild<TMessageBar*>("RouteBar");
  Trigger("MMRoute");
  ASSERT_TRUE(Main->RoutingText().ends_with("[ERROR: Routing too large!]"));
  EXPECT_EQ(bar.Text().toStdString(),
            "The routing stopped at its size limit: what would follow its last line is missing.");
  Trigger("MMDelBoth");
  EXPECT_EQ(bar.Text().toStdString(),
            "This is the effective configuration of the cut routing: whatever the limit left out "
            "is missing from it.");
  Trigger("MMNew");  // New empties the pane, and the bar goes with its routing
  EXPECT_EQ(Main->RoutingText(), "");
  EXPECT_EQ(bar.Text(), "");
}

TEST_F(FmMainTest, StartFile_missingIsReportedBeforeTheWindowShows) {
  TScopedCurrentPath here(Doom.Dir());
  Create("no/such.cfg");
  EXPECT_EQ(Fake.Texts(),
            std::vector<std::string>{"ERROR: File not found! - " +
                                     (fs::current_path() / "no" / "such.cfg").string()});
  EXPECT_FALSE(Main->isVisible());
  EXPECT_EQ(Main->DocumentName(), "?");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(Main->EditorText(), "");
}

TEST_F(FmMainTest, StartFile_loadsWithoutTouchingCfgPath) {
  GlobalIni.CfgPath = Doom.Dir() + "cfg/";
  const std::string cfg = Doom.Write("s.cfg", "a 1\nb 2\rc 3");
  Start(cfg);
  EXPECT_EQ(Main->DocumentName(), cfg);
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(Main->EditorText(), "a 1\r\nb 2\r\nc 3");
  EXPECT_EQ(Editor()->document()->blockCount(), 3);
  EXPECT_EQ(Main->RouteHeight(), 1);
  EXPECT_TRUE(Main->RouteGrey());
  EXPECT_EQ(GlobalIni.CfgPath, Doom.Dir() + "cfg/");

  Trigger("MMOpen");  // the first Open starts in the remembered folder
  ASSERT_EQ(Fake.Shown.size(), 1u);
  EXPECT_EQ(Fake.Shown[0].Request.InitialDir, Doom.Dir() + "cfg/");

  // The breaks are mixed: the bar says so once, and the save writes the majority (a tie: LF).
  EXPECT_EQ(Main->findChild<TMessageBar*>("EditBar")->Text().toStdString(),
            "The file's line ends are mixed; it is saved with the kind most of its lines end "
            "with: LF.");
  Trigger("MMSave");
  EXPECT_EQ(TTempDir::Read(cfg), "a 1\nb 2\nc 3");
}

// A name relative to where the program started names the same file for Save as and for the
// server, which runs in the DOOM directory.
TEST_F(FmMainTest, StartFile_relativeNameIsMadeAbsolute) {
  Doom.Write("sub/my.cfg", "a 1");
  TScopedCurrentPath here(Doom.Path("sub"));
  const std::string absolute = (fs::current_path() / "my.cfg").string();
  for (const std::string& given :
       {std::string("my.cfg"), std::string("./my.cfg"), std::string("../sub/my.cfg"), absolute}) {
    Start(given);
    EXPECT_EQ(fs::path(Main->DocumentName()).lexically_normal().string(), absolute) << given;
    EXPECT_TRUE(fs::path(Main->DocumentName()).is_absolute()) << given;
    EXPECT_EQ(Main->EditorText(), "a 1");
    Trigger("MMSaveAs");
    ASSERT_EQ(Fake.Shown.size(), 1u);
    EXPECT_EQ(Fake.Shown[0].Request.FileName, Main->DocumentName());
    Main->hide();
  }
}

TEST_F(FmMainTest, LoadFile_readsOnlyRegularFilesOfSensibleSize) {
  Start();
  const std::string before = Doom.Write("before.cfg", "keep");
  const std::string huge = Doom.Write("huge.cfg", "");
  fs::resize_file(huge, (std::uintmax_t{256} << 20) + 1);  // sparse
  std::vector<std::string> paths = {Doom.Path("missing.cfg"), Doom.Dir(), huge};
#ifndef _WIN32
  const std::string fifo = Doom.Path("pipe.cfg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  paths.insert(paths.end(), {fifo, "/dev/zero"});
#endif
  for (const std::string& path : paths) {
    OpenFile(before);
    Fake.Shown.clear();
    Fake.Files = {path};
    Trigger("MMOpen");
    const std::string error =
        path == huge ? "ERROR: File too large! - " : "ERROR: File not found! - ";
    EXPECT_EQ(Fake.Texts(),
              (std::vector<std::string>{"Select ZDaemon Server Configuration", error + path}));
    EXPECT_EQ(Main->DocumentName(), "?") << path;
    EXPECT_EQ(Main->EditorText(), "keep") << path;
    EXPECT_FALSE(Main->IsModified()) << path;
  }
}

TEST_F(FmMainTest, OpenAndSave_keepBytesOfEitherEncoding) {
  Start();
  const std::string latin1 = "name \"M\xFCller\xA0\"\r\n// \xE9t\xE9\r\n";
  const std::string utf8 = "name \"M\xC3\xBCller\xC2\xA0\"\r\n\xEF\xBB\xBF\xF0\x9F\x98\x80\r\n";
  for (const std::string& bytes : {latin1, utf8,
                                   std::string("\xEF\xBB\xBF"
                                               "a 1")}) {
    const std::string path = Doom.Write("enc.cfg", bytes);
    OpenFile(path);
    Trigger("MMSave");
    EXPECT_EQ(TTempDir::Read(path), bytes);
  }
}

// A character that Latin-1 cannot hold is never written as "?": the save asks to change the
// file to UTF-8, and No keeps the file, the text and its changes.
TEST_F(FmMainTest, Save_ofCharactersLatin1CannotHoldAsksForUtf8) {
  Start();
  const std::string cfg = Doom.Write("l.cfg", "a\xE9");
  OpenFile(cfg);
  EXPECT_EQ(Editor()->toPlainText(), QString::fromUtf8("a\xC3\xA9"));
  Editor()->moveCursor(QTextCursor::End);
  Editor()->insertPlainText(QString::fromUtf8("\xE2\x82\xAC"));  // the euro sign
  const std::string question =
      cfg +
      "\rThe text holds characters that the file's encoding, Latin-1, cannot hold.\r"
      "Save the file as UTF-8?";

  Fake.Answers = {TModalResult::No};
  Trigger("MMSave");
  ASSERT_EQ(Fake.Shown.size(), 1u);
  EXPECT_EQ(Fake.Shown[0].Text, question);
  EXPECT_EQ(Fake.Shown[0].Type, TMsgDlgType::Warning);
  EXPECT_EQ(Fake.Shown[0].Buttons, unsigned(mbYes | mbNo));
  EXPECT_EQ(TTempDir::Read(cfg), "a\xE9");
  EXPECT_TRUE(Main->IsModified());
  EXPECT_EQ(Main->DocumentEncoding(), TTextEncoding::Latin1);

  Fake.Answers = {TModalResult::Yes, TModalResult::No};  // the prompt, then the encoding
  Trigger("MMNew");                                      // a declined save stops the command
  EXPECT_EQ(Main->DocumentName(), cfg);
  EXPECT_TRUE(Main->IsModified());

  Fake.Shown.clear();
  Fake.Answers = {TModalResult::Yes};
  Trigger("MMSave");
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(TTempDir::Read(cfg), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(Main->DocumentEncoding(), TTextEncoding::Utf8);
  Type("b");
  Trigger("MMSave");  // now a UTF-8 file: no question
  EXPECT_EQ(Fake.Shown.size(), 1u);
}

// Another program's change since the load or the last save is not overwritten unasked; an
// unmodified document offers to load it again when the window becomes active.
TEST_F(FmMainTest, FileChangedOnDisk_isNeitherOverwrittenUnaskedNorLeftStale) {
  Start();
  const std::string cfg = Doom.Write("s.cfg", "a 1\r\n");
  const std::string question = "Another program has changed the file\r" + cfg +
                               "\rsince it was loaded or saved here.\r"
                               "Overwrite it with the text in the editor?";
  OpenFile(cfg);
  Type("x");
  Doom.Write("s.cfg", "other 22\r\n");
  Fake.Answers = {TModalResult::Cancel};
  Trigger("MMSave");
  ASSERT_EQ(Fake.Shown.size(), 1u);
  EXPECT_EQ(Fake.Shown[0].Text, question);
  EXPECT_EQ(Fake.Shown[0].Buttons, unsigned(mbYes | mbCancel));
  EXPECT_EQ(TTempDir::Read(cfg), "other 22\r\n");
  EXPECT_TRUE(Main->IsModified());

  Fake.Shown.clear();
  Fake.Answers = {TModalResult::Yes};
  Trigger("MMSave");
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{question});
  EXPECT_EQ(TTempDir::Read(cfg), "xa 1\r\n");
  EXPECT_FALSE(Main->IsModified());

  // Its own save, and a new write time over the same bytes, change nothing to ask about.
  Fake.Shown.clear();
  Type("y");
  Trigger("MMSave");
  fs::last_write_time(cfg, fs::last_write_time(cfg) + std::chrono::seconds(5));
  Type("z");
  Trigger("MMSave");
  EXPECT_TRUE(Fake.Shown.empty());
  EXPECT_EQ(TTempDir::Read(cfg), "xyza 1\r\n");

  // Activation: a change on disk is told in the bar over the editor, with no question that
  // would take the keys being typed; they go on into the text.
  const auto activate = [this] {
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(Main.get(), &activation);
    QCoreApplication::processEvents();
  };
  TMessageBar& bar = *Main->findChild<TMessageBar*>("EditBar");
  const auto press = [&bar](const char* button) {
    QTest::mouseClick(bar.findChild<QPushButton*>(button), Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  const std::string told =
      cfg + " has been changed by another program since it was loaded or saved here.";
  Doom.Write("s.cfg", "b 2\r\n");
  activate();
  EXPECT_TRUE(Fake.Shown.empty());
  EXPECT_EQ(bar.Text().toStdString(), told);
  Type(" ");
  EXPECT_EQ(Main->EditorText(), "xyz a 1\r\n");
  activate();  // told once
  EXPECT_EQ(bar.Text().toStdString(), told);
  // Reload asks about the changes typed since, then loads the file's new text.
  Fake.Answers = {TModalResult::No};
  press("BtReload");
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Wanna save before doing this?"});
  EXPECT_EQ(Main->EditorText(), "b 2\r\n");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(bar.Text(), "");

  // Keep: the text stays, the change is not told again, and a save overwrites it unasked.
  Fake.Shown.clear();
  Doom.Write("s.cfg", "c 33\r\n");
  activate();
  press("BtKeep");
  EXPECT_EQ(bar.Text(), "");
  EXPECT_EQ(Main->EditorText(), "b 2\r\n");
  activate();
  EXPECT_EQ(bar.Text(), "");
  Type("k");
  Trigger("MMSave");
  EXPECT_TRUE(Fake.Shown.empty());
  EXPECT_EQ(TTempDir::Read(cfg), "kb 2\r\n");

  // With changes of its own the window waits for the save to ask.
  Type("d");
  Doom.Write("s.cfg", "e 55\r\n");
  activate();
  EXPECT_EQ(bar.Text(), "");
  EXPECT_TRUE(Fake.Shown.empty());
}

TEST_F(FmMainTest, Save_failureKeepsTheOldFileAndTheChanges) {
  Start();
  const std::string old = "old 1\r\n";
  const std::string cfg = Doom.Write("s.cfg", old);
  OpenFile(cfg);
  SetEditor(std::string(5000, 'x'));

  {
#ifdef _WIN32
    TLockedFile held(cfg);  // another program holds the file
    ASSERT_TRUE(held.Active());
#else
    TFileSizeLimit full(1000);  // a write that fails halfway
    ASSERT_TRUE(full.Active);
#endif
    Trigger("MMSave");
  }
  EXPECT_THAT(Fake.Texts(), testing::ElementsAre(SaveFailure(cfg)));
  EXPECT_EQ(TTempDir::Read(cfg), old);
  EXPECT_TRUE(Main->IsModified());

  // A device that takes no bytes is written in place and stays a device.
  Fake.Shown.clear();
  {
    const TFullTarget full(Doom);
    Fake.Files = {full.Path};
    Trigger("MMSaveAs");
    EXPECT_THAT(Fake.Texts(),
                testing::ElementsAre("Save Server Configuration as...", SaveFailure(full.Path)));
  }
#ifndef _WIN32
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif
  EXPECT_TRUE(Main->IsModified());

  // A folder that is gone, and a folder that cannot take a new file.
  Fake.Shown.clear();
  Fake.Files = {Doom.Path("gone/s.cfg")};
  Trigger("MMSaveAs");
  EXPECT_THAT(Fake.Texts().back(), SaveFailure(Doom.Path("gone/s.cfg")));
#ifndef _WIN32
  if (geteuid() != 0) {  // permissions do not stop root
    const std::string locked = Doom.Write("locked/s.cfg", old);
    fs::permissions(locked, fs::perms::owner_read);
    fs::permissions(Doom.Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    Fake.Files = {locked};
    Trigger("MMSaveAs");
    EXPECT_EQ(TTempDir::Read(locked), old);
    fs::permissions(Doom.Path("locked"), fs::perms::owner_all);
  }
#endif
}

// A save to a name whose links lead round in a loop fails with the reason, and the link stays.
TEST_F(FmMainTest, Save_toALinkLoopSaysWhyAndKeepsTheLink) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  Start();
  const std::string loop = Doom.Path("t.cfg");
  fs::create_symlink("t.cfg", loop);
  SetEditor("x 1\r\n");
  Fake.Files = {loop};
  Trigger("MMSaveAs");
  EXPECT_EQ(Fake.Texts().back(),
            "Could not save File!\r" + loop + "\r" + std::string(Const::MsgLinkLoop));
  EXPECT_TRUE(fs::is_symlink(loop));
  EXPECT_TRUE(Main->IsModified());
#endif
}

// The address space the test process holds now, in bytes, after the heap has given back what
// it can; 0 when it cannot be told.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
rlim_t AddressSpaceInUse() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) << 10;
  return 0;
}
#endif

// Loading a file that the memory left cannot show says so and leaves everything as it was:
// the editor's text, its file and the routing pane. Qt's text classes would end the program.
TEST_F(FmMainTest, LoadFile_withoutMemoryForItSaysSoAndLeavesEverythingAsItWas) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the limit is a POSIX one, and the sanitizer's runtime holds its own memory";
#else
  Start();
  const std::string before = Doom.Write("before.cfg", "keep 1\r\n");
  OpenFile(before);
  Trigger("MMRoute");
  const std::string routed = Main->RoutingText();
  std::string lines;
  while (lines.size() < (size_t{24} << 20)) lines += "sv_hostname \"a server of its own\"\r\n";
  const std::string big = Doom.Write("big.cfg", lines);
  std::string().swap(lines);
  const rlim_t inUse = AddressSpaceInUse();
  ASSERT_GT(inUse, 0u);
  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  rlimit tight = old;
  tight.rlim_cur = inUse + (rlim_t{256} << 20);  // the file and its text fit, its pane not
  // Hidden meanwhile: Qt paints on threads of its own, and waits for ever for one that could
  // not be made.
  Main->hide();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  Fake.Files = {big};
  Trigger("MMOpen");
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(Fake.Texts(), (std::vector<std::string>{"Select ZDaemon Server Configuration",
                                                    std::string(Const::MsgPaneWorkFailed)}));
  EXPECT_EQ(Main->DocumentName(), before);
  EXPECT_EQ(Main->EditorText(), "keep 1\r\n");
  EXPECT_TRUE(Main->RoutingText() == routed) << "the pane as it was";
#endif
}

// A Route command that runs out of memory on its thread says so; the routing pane stays as it
// was and the editor's text untouched.
TEST_F(FmMainTest, RouteCommand_withoutMemoryForItSaysSoAndKeepsThePane) {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the limit is a POSIX one, and the sanitizer's runtime holds its own memory";
#else
  Start();
  std::string lines;
  while (lines.size() < (size_t{16} << 20)) lines += "sv_hostname \"a server of its own\"\r\n";
  Doom.Write("big.cfg", lines);
  std::string().swap(lines);
  const std::string text = "exec big.cfg\r\nexec big.cfg\r\nexec big.cfg\r\n";
  OpenFile(Doom.Write("top.cfg", "maxplayers 8\r\n"));
  Trigger("MMRoute");
  const std::string routed = Main->RoutingText();
  SetEditor(text);
  Fake.Shown.clear();
  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  rlimit tight = old;
  tight.rlim_cur = AddressSpaceInUse() + (rlim_t{32} << 20);  // less than the routing takes
  Main->hide();  // Qt's painting threads, as in the loading test
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  Trigger("MMRoute");
  setrlimit(RLIMIT_AS, &old);
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{std::string(Const::MsgPaneWorkFailed)});
  EXPECT_TRUE(Main->RoutingText() == routed) << "the pane as it was";
  EXPECT_EQ(Main->EditorText(), text);
#endif
}

// What saves cut short by a kill left behind is offered back at the start: Yes puts it back
// (into the document too), No removes the copy, Cancel keeps it for the next start, and a copy
// that the file holds again goes without a question.
TEST_F(FmMainTest, KeptCopies_areOfferedBackAtTheStart) {
#ifdef _WIN32
  GTEST_SKIP() << "a process id that no process holds is found by fork";
#else
  TTempDir user;
  TScopedEnvironment environment{"XDG_CONFIG_HOME"};
  TScopedEnvironment::Set("XDG_CONFIG_HOME", user.Dir());
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a process id no process holds
  const std::string pid = std::to_string(child);
  const std::string kept = KeptCopiesFolder();
  struct Case {
    std::string Name;
    std::string Now;
    TModalResult Answer;
    std::string After;
    bool CopyStays;
  };
  const std::vector<Case> cases = {{"a.cfg", "cut", TModalResult::Yes, "old a\r\n", false},
                                   {"b.cfg", "cut", TModalResult::No, "cut", false},
                                   {"c.cfg", "cut", TModalResult::Cancel, "cut", true},
                                   {"d.cfg", "old d\r\n", TModalResult::Yes, "old d\r\n", false}};
  std::vector<std::string> questions;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string target = Doom.Write(c.Name, c.Now);
    const std::string copy = kept + pid + "-" + std::to_string(i) + "-" + c.Name;
    user.Write("vostrel/kept/" + pid + "-" + std::to_string(i) + "-" + c.Name + ".target", target);
    user.Write("vostrel/kept/" + pid + "-" + std::to_string(i) + "-" + c.Name,
               "old " + c.Name.substr(0, 1) + "\r\n");
    if (c.Now != "cut") continue;
    Fake.Answers.push_back(c.Answer);
    questions.push_back(std::string(Const::MsgKeptCopyFound) + target +
                        std::string(Const::MsgKeptCopyWhere) + copy +
                        std::string(Const::MsgKeptCopyQuestion));
  }
  Create(Doom.Path("a.cfg"));  // the document is one of the files
  ShowMain();
  EXPECT_EQ(Fake.Texts(), questions);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(TTempDir::Read(Doom.Path(c.Name)), c.After) << c.Name;
    EXPECT_EQ(fs::exists(kept + pid + "-" + std::to_string(i) + "-" + c.Name), c.CopyStays)
        << c.Name;
  }
  EXPECT_EQ(Main->EditorText(), "old a\r\n");
  EXPECT_FALSE(Main->IsModified());
#endif
}

// A save writes the line ends the file was loaded with, and says once in the bar what it does
// with mixed ones and with lone CRs; a new document gets the system's own.
TEST_F(FmMainTest, LineEnds_areKeptOnSave) {
  Start();
  TMessageBar& bar = *Main->findChild<TMessageBar*>("EditBar");
  const std::string mixed =
      "The file's line ends are mixed; it is saved with the kind most of its "
      "lines end with: ";
  const std::string loneCr =
      "The file's lines end with a lone CR, which the server reads as one single line; the CRs "
      "are kept when it is saved.";
  struct TCase {
    std::string File, Saved, Told;
  } cases[] = {
      {"a 1\nb 2\n", "xa 1\nb 2\n", ""},
      {"a 1\r\nb 2", "xa 1\r\nb 2", ""},
      {"a 1\rb 2\r", "xa 1\rb 2\r", loneCr},
      {"a 1\nb 2\nc 3\r\n", "xa 1\nb 2\nc 3\n", mixed + "LF."},
      {"a 1\r\nb 2\r\nc 3\n", "xa 1\r\nb 2\r\nc 3\r\n", mixed + "CR LF."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string cfg = Doom.Write("ends.cfg", c.File);
    OpenFile(cfg);
    EXPECT_EQ(bar.Text().toStdString(), c.Told);
    Editor()->moveCursor(QTextCursor::Start);
    Type("x");
    Trigger("MMSave");
    EXPECT_EQ(TTempDir::Read(cfg), c.Saved);
  }
  Trigger("MMNew");
  EXPECT_EQ(bar.Text(), "");
  Type("a");
  QTest::keyClick(Editor(), Qt::Key_Return);
  Type("b");
  Fake.Files = {Doom.Path("new.cfg")};
  Trigger("MMSaveAs");
#ifdef _WIN32
  EXPECT_EQ(TTempDir::Read(Doom.Path("new.cfg")), "a\r\nb");
#else
  EXPECT_EQ(TTempDir::Read(Doom.Path("new.cfg")), "a\nb");
#endif
}

// A file that is mostly not text opens read-only and is not written by a save; Edit anyway
// makes it a document like any other. A configuration with a few NULs opens as text.
TEST_F(FmMainTest, BinaryFile_opensReadOnlyAndIsNotRewrittenUnasked) {
  Start();
  TMessageBar& bar = *Main->findChild<TMessageBar*>("EditBar");
  std::string program =
      "\x7F"
      "ELF\x02\x01\x01";
  for (int i = 0; i < 200; ++i) program += std::string("\0\0\x03\0\n\r\x10\x01", 8);
  const std::string file = Doom.Write("prog.cfg", program);
  OpenFile(file);
  EXPECT_TRUE(Editor()->isReadOnly());
  EXPECT_NE(bar.Text().toStdString().find("mostly not text"), std::string::npos);
  Type("x");
  Trigger("MMSave");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(TTempDir::Read(file), program);
  ASSERT_TRUE(bar.findChild<QPushButton*>("BtEditAnyway")->isVisibleTo(Main.get()));
  QTest::mouseClick(bar.findChild<QPushButton*>("BtEditAnyway"), Qt::LeftButton);
  EXPECT_FALSE(Editor()->isReadOnly());
  EXPECT_EQ(bar.Text(), "");

  const std::string withNuls =
      Doom.Write("with-nuls.cfg", std::string("a 1\r\n\0b 2\r\nc 3\r\n", 16));
  OpenFile(withNuls);
  EXPECT_FALSE(Editor()->isReadOnly());
  EXPECT_EQ(bar.Text(), "");
  Type("x");  // the NUL is kept, for the operator to delete
  Trigger("MMSave");
  EXPECT_EQ(TTempDir::Read(withNuls), std::string("xa 1\r\n\0b 2\r\nc 3\r\n", 17));
}

// A NUL shows as the editor's mark, wide enough to read, and is one character to the caret and
// to Backspace; what is not deleted is saved as it came.
TEST_F(FmMainTest, Nul_showsAsAMarkAndIsDeletedAsOneCharacter) {
  Start();
  const std::string file =
      Doom.Write("marked.cfg", std::string("a\0b 1\r\nmaxplayers 8\0\r\n", 22));
  OpenFile(file);
  QPlainTextEdit& editor = *Editor();
  editor.viewport()->grab();  // the lines in view take their formats as they are painted
  editor.setFocus();
  QTest::keyClick(&editor, Qt::Key_Right);
  const QRect before = editor.cursorRect();
  QTest::keyClick(&editor, Qt::Key_Right);
  EXPECT_EQ(editor.textCursor().position(), 2);
  const QRect after = editor.cursorRect();
  EXPECT_GE(after.left() - before.left(), static_cast<int>(NulMarkWidth(editor.font())) - 1);

  const QImage shown = editor.viewport()->grab().toImage();
  const QRect cell(before.left() + 1, before.top(), after.left() - before.left() - 1,
                   before.height());
  const QRgb mark = ErrorColour(editor.palette()).rgb();
  int marked = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) marked += shown.pixel(x, y) == mark;
  EXPECT_GT(marked, cell.width() * cell.height() / 3);

  QTest::keyClick(&editor, Qt::Key_Backspace);
  EXPECT_EQ(editor.document()->firstBlock().text(), "ab 1");
  Trigger("MMSave");
  EXPECT_EQ(TTempDir::Read(file), std::string("ab 1\r\nmaxplayers 8\0\r\n", 21));
}

TEST_F(FmMainTest, Save_keepsPermissionsFollowsLinksAndWritesExactText) {
  Start();
  const std::string target = Doom.Write("real.cfg", "old\r\n");
  const std::string link = Doom.Path("link.cfg");
  std::error_code error;
  fs::create_symlink("real.cfg", link, error);
  if (error) GTEST_SKIP() << "this system makes no symbolic link: " << error.message();
  const fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, perms);
  OpenFile(link);
  SetEditor("a 1\r\nb 2");  // no final line break is added
  Trigger("MMSave");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TTempDir::Read(target), "a 1\r\nb 2");
#ifndef _WIN32  // Windows keeps only whether a file is read-only
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, perms);
#endif
  EXPECT_FALSE(Main->IsModified());

  Editor()->clear();
  Trigger("MMSave");
  EXPECT_EQ(TTempDir::Read(target), "");
}

TEST_F(FmMainTest, AskSave_answersDecideWhetherTheCommandGoesOn) {
  struct TCase {
    const char* Item;
    TModalResult Answer;
    bool GoesOn;
  } cases[] = {
      {"MMNew", TModalResult::Cancel, false},  {"MMNew", TModalResult::No, true},
      {"MMNew", TModalResult::Yes, false},     {"MMQuit", TModalResult::Cancel, false},
      {"MMQuit", TModalResult::No, true},      {"MMQuit", TModalResult::Yes, false},
      {"MMOpen", TModalResult::Cancel, false}, {"MMOpen", TModalResult::Yes, false},
      {"MMOpen", TModalResult::No, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Item) + " " + std::to_string(int(c.Answer)));
    Start();
    Type("x");
    Fake.Shown.clear();
    Fake.Answers = {c.Answer};
    Trigger(c.Item);
    std::vector<std::string> expected{"Wanna save before doing this?"};
    // Yes on an untitled text opens Save as; cancelling it saves nothing and stops the command.
    if (c.Answer == TModalResult::Yes) expected.push_back("Save Server Configuration as...");
    if (c.GoesOn && std::string(c.Item) == "MMOpen")
      expected.push_back("Select ZDaemon Server Configuration");
    EXPECT_EQ(Fake.Texts(), expected);
    const bool emptied = Main->EditorText().empty();
    if (std::string(c.Item) == "MMNew") {
      EXPECT_EQ(emptied, c.GoesOn);
      EXPECT_EQ(QApplication::focusWidget(), Editor());  // also after Cancel
    }
    if (std::string(c.Item) == "MMQuit") {
      EXPECT_EQ(Main->IsClosing(), c.GoesOn);
    }
    if (!c.GoesOn) {
      EXPECT_TRUE(Main->IsModified());
      EXPECT_EQ(Main->EditorText(), "x");
      EXPECT_TRUE(Main->isVisible());
    }
    Main->hide();
  }
}

// "Ja" goes on only once the text is in a file: a save that fails stops the command as well,
// for every gate, the window's close box among them.
TEST_F(FmMainTest, AskSave_yesGoesOnOnlyWhenTheTextWasSaved) {
  const std::function<void(TFmMain&)> commands[] = {
      [](TFmMain& main) { main.findChild<QAction*>("MMNew")->trigger(); },
      [](TFmMain& main) { main.findChild<QAction*>("MMQuit")->trigger(); },
      [](TFmMain& main) { main.close(); },
      [](TFmMain& main) { main.findChild<QAction*>("MMOpen")->trigger(); },
  };
  for (size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE("command " + std::to_string(i));
    const std::string saved = Doom.Path("saved" + std::to_string(i) + ".cfg");
    Start();
    Type("x");
    Fake.Answers = {TModalResult::Yes};
    Fake.Files = {saved, std::nullopt};  // Save as, then Open's own dialog is cancelled
    commands[i](*Main);
    EXPECT_EQ(TTempDir::Read(saved), "x");
    EXPECT_FALSE(Main->IsModified());
    if (i == 0) {
      EXPECT_EQ(Main->EditorText(), "");
    } else if (i == 3) {
      EXPECT_EQ(Fake.Texts().back(), "Select ZDaemon Server Configuration");
    } else {
      EXPECT_TRUE(Main->IsClosing());
    }
    Main->hide();

    Start();
    Type("y");
    Fake.Answers = {TModalResult::Yes};
    {
      const TFullTarget full(Doom);
      Fake.Files = {full.Path};  // the write fails
      commands[i](*Main);
      EXPECT_THAT(Fake.Texts(),
                  testing::ElementsAre("Wanna save before doing this?",
                                       "Save Server Configuration as...", SaveFailure(full.Path)));
    }
    EXPECT_EQ(Main->EditorText(), "y");
    EXPECT_TRUE(Main->IsModified());
    EXPECT_FALSE(Main->IsClosing());
    EXPECT_TRUE(Main->isVisible());
    Main->hide();
  }
}

TEST_F(FmMainTest, Unmodified_commandsShowNoPrompt) {
  Start();
  Trigger("MMNew");
  Trigger("MMOpen");
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Select ZDaemon Server Configuration"});
  Trigger("MMQuit");
  EXPECT_TRUE(Main->IsClosing());
  EXPECT_FALSE(Main->isVisible());
  EXPECT_EQ(IniText(), "");  // closing writes nothing
}

TEST_F(FmMainTest, Open_remembersTheFolderAndStoresItAtOnce) {
  Start();
  const std::string cfg = Doom.Write("cfg/s.cfg", "s 1");
  GlobalIni.CfgPath = "?";
  Trigger("MMRoute");
  Fake.Files = {cfg};
  Trigger("MMOpen");
  EXPECT_EQ(Main->RoutingText(), "");  // Open empties the routing of the text before
  EXPECT_TRUE(Main->RouteGrey());
  EXPECT_EQ(Fake.Shown[0].Request.InitialDir, Doom.Dir());  // DoomDir while CfgPath is unset
  EXPECT_EQ(Fake.Shown[0].Request.Filter, "DOOM Server Configurations (*.cfg)|*.cfg");
  EXPECT_EQ(Fake.Shown[0].Request.DialogKind, TFileDialogRequest::Kind::Open);
  EXPECT_EQ(Main->DocumentName(), cfg);
  EXPECT_EQ(GlobalIni.CfgPath, Doom.Dir() + "cfg/");
  EXPECT_NE(IniText().find("cfgpath \"" + Doom.Dir() + "cfg/\""), std::string::npos);

  // A failed load keeps the text, and the folder becomes empty, stored all the same.
  OpenFile(Doom.Write("cfg/kept.cfg", "kept"));
  Fake.Shown.clear();
  Fake.Files = {Doom.Path("missing.cfg")};
  Trigger("MMOpen");
  EXPECT_EQ(Fake.Shown[0].Request.InitialDir, Doom.Dir() + "cfg/");
  EXPECT_EQ(Main->DocumentName(), "?");
  EXPECT_EQ(Main->EditorText(), "kept");
  EXPECT_EQ(GlobalIni.CfgPath, "");
  EXPECT_NE(IniText().find("cfgpath \"\""), std::string::npos);
}

TEST_F(FmMainTest, SaveAs_proposesANameAndWritesUnderTheChosenOne) {
  Start();
  const std::string titled = Doom.Write("x/a.cfg", "");
  struct TCase {
    std::string FileName, CfgPath, Proposed;
  } cases[] = {
      {"?", "?", Doom.Dir() + "noname.cfg"},
      {"?", "/cfgs/", "/cfgs/noname.cfg"},
      {titled, "/cfgs/", titled},
  };
  for (const TCase& c : cases) {
    if (c.FileName == "?")
      Trigger("MMNew");
    else
      OpenFile(c.FileName);
    Fake.Shown.clear();
    GlobalIni.CfgPath = c.CfgPath;
    Trigger("MMSaveAs");
    ASSERT_EQ(Fake.Shown.size(), 1u);
    EXPECT_EQ(Fake.Shown[0].Request.FileName, c.Proposed);
    EXPECT_EQ(Fake.Shown[0].Request.Title, "Save Server Configuration as...");
    EXPECT_EQ(Fake.Shown[0].Request.DialogKind, TFileDialogRequest::Kind::Save);
    EXPECT_EQ(Fake.Shown[0].Request.InitialDir, AppDir());
    EXPECT_EQ(Main->DocumentName(), c.FileName);  // cancelled: nothing changes
  }

  Trigger("MMNew");
  Type("a 1");
  const std::string chosen = Doom.Path("out/server");  // no extension is added
  fs::create_directories(Doom.Path("out"));
  Fake.Files = {chosen};
  Trigger("MMSave");  // untitled: Save behaves as Save as
  EXPECT_EQ(Main->DocumentName(), chosen);
  EXPECT_EQ(TTempDir::Read(chosen), "a 1");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(GlobalIni.CfgPath, Doom.Dir() + "out/");
  EXPECT_NE(IniText().find("cfgpath"), std::string::npos);
}

// Each save dialog adds its extension to a name typed without one, so that the Open dialog
// (which lists *.cfg) finds a saved configuration again.
TEST_F(FmMainTest, SaveDialogs_addTheirExtension) {
  Start();
  Type("a 1");
  const struct {
    const char* Item;
    const char* Title;
    const char* Suffix;
  } dialogs[] = {{"MMSaveAs", "Save Server Configuration as...", "cfg"},
                 {"Saveroutingas1", "Export Routing as...", "txt"}};
  for (const auto& d : dialogs) {
    Fake.Shown.clear();
    Trigger(d.Item);  // cancelled
    ASSERT_EQ(Fake.Shown.size(), 1u) << d.Item;
    EXPECT_EQ(Fake.Shown[0].Request.Title, d.Title);
    EXPECT_EQ(Fake.Shown[0].Request.DefaultSuffix, d.Suffix) << d.Item;
  }
}

TEST_F(FmMainTest, SaveAs_writeFailureKeepsTheNewNameAndTheChanges) {
  Start();
  Type("a 1");
  Fake.Files = {Doom.Path("gone/x.cfg")};
  Trigger("MMSaveAs");
  EXPECT_EQ(Main->DocumentName(), Doom.Path("gone/x.cfg"));
  EXPECT_TRUE(Main->IsModified());
  EXPECT_THAT(Fake.Texts().back(), SaveFailure(Doom.Path("gone/x.cfg")));
}

TEST_F(FmMainTest, SaveAndRun_needsASavedFile) {
  Start();
  Type("a 1");
  Trigger("MMRun");  // Save as cancelled
  EXPECT_EQ(Fake.Texts(),
            (std::vector<std::string>{"Save Server Configuration as...",
                                      "Save your work or\ropen a new file before doing this!"}));
  EXPECT_TRUE(Fake.ModalShown.empty());

  const std::string cfg = Doom.Write("s.cfg", "s 1");
  OpenFile(cfg);
  Fake.Shown.clear();
  Trigger("MMRun");  // unchanged and titled: no save dialog
  EXPECT_TRUE(Fake.Shown.empty());
  EXPECT_EQ(Fake.ModalShown, std::vector<std::string>{"FmRun"});

  Type("x");
  Fake.Files = {cfg};
  Trigger("MMRun");  // changed: Save as even with a name, then the run dialog
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Save Server Configuration as..."});
  EXPECT_EQ(TTempDir::Read(cfg), "xs 1");
  EXPECT_EQ(Fake.ModalShown.size(), 2u);
}

TEST_F(FmMainTest, About_opensAnyNumberOfTimesChangingNothing) {
  Start();
  Type("a");
  Trigger("MMAbout");
  Trigger("MMAbout");
  EXPECT_EQ(Fake.ModalShown, (std::vector<std::string>{"FmAbout", "FmAbout"}));
  EXPECT_EQ(Main->EditorText(), "a");
  EXPECT_TRUE(Fake.Shown.empty());
}

TEST_F(FmMainTest, DmFlags_insertsAtTheCaretAndCountsCharactersAsBytes) {
  Start();
  struct TCase {
    std::string Text;
    int PanePosition;  // caret in the pane
    uint8_t Kind;
    std::string Result;
    int ResultPosition;
  } cases[] = {
      {"alpha 1\r\nbeta 2", 9, 1, "alpha 1\r\ndmflags 0\r\nbeta 2", 9},
      {"\xC3\xA9 1\r\nbeta 2", 5, 2, "\xC3\xA9 1\r\ndmflags2 0\r\nbeta 2", 5},
      {"", 0, 1, "dmflags 0\r\n", 0},
  };
  for (const TCase& c : cases) {
    LoadText(c.Text);
    QTextCursor cursor = Editor()->textCursor();
    cursor.setPosition(c.PanePosition);
    Editor()->setTextCursor(cursor);
    Fake.Modal.push_back([](QDialog&) { return int(QDialog::Accepted); });
    Trigger(c.Kind == 1 ? "MMDmFlags" : "MMDmFlags2");
    EXPECT_EQ(Main->EditorText(), c.Result);
    EXPECT_EQ(Editor()->textCursor().position(), c.ResultPosition);
    EXPECT_TRUE(Main->IsModified());
  }

  // An existing line confirmed as written: the text stays, so does Modified.
  LoadText("dmflags 5\r\nalpha 1");
  Fake.Modal.push_back([](QDialog&) { return int(QDialog::Accepted); });
  Trigger("MMDmFlags");
  EXPECT_EQ(Main->EditorText(), "dmflags 5\r\nalpha 1");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(Editor()->textCursor().position(), 1);

  Trigger("MMDmFlags");  // closed without OK
  EXPECT_EQ(Main->EditorText(), "dmflags 5\r\nalpha 1");
  EXPECT_EQ(Fake.ModalShown.size(), 5u);
}

// The foreground colour a pane shows for a line, invalid when the line has no colour of its own.
QColor LineColour(QPlainTextEdit& pane, int line) {
  const QList<QTextLayout::FormatRange> formats =
      pane.document()->findBlockByNumber(line).layout()->formats();
  return formats.isEmpty() ? QColor() : formats[0].format.foreground().color();
}

TEST_F(FmMainTest, Colours_dimCommentsAndShowErrorsInRedForTheLinesInView) {
  std::string text = "// Caf\xC3\xA9 server\r\nsv_hostname \"x\"\r\n  // indented\r\nexec gone.cfg";
  for (int i = 0; i < 2000; ++i) text += "\r\n// comment " + std::to_string(i);
  const std::string cfg = Doom.Write("s.cfg", text);
  Start(cfg);
  QPlainTextEdit& editor = *Editor();
  TRouteView& routing = *Routing();
  const QColor dimmed = DimmedColour(editor.palette());
  const QColor red = ErrorColour(routing.palette());
  ASSERT_TRUE(WaitFor([&] { return LineColour(editor, 0).isValid(); }));
  EXPECT_EQ(LineColour(editor, 0), dimmed);
  EXPECT_FALSE(LineColour(editor, 1).isValid());
  EXPECT_EQ(LineColour(editor, 2), dimmed);
  EXPECT_FALSE(LineColour(editor, 3).isValid());
  EXPECT_FALSE(LineColour(editor, 1900).isValid());  // far out of view: not coloured yet
  editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
  EXPECT_TRUE(WaitFor([&] { return LineColour(editor, 2003) == dimmed; }));

  Trigger("MMRoute");  // its header, 3 lines, the missing file's header and error line
  const QColor ink = routing.palette().color(QPalette::Text);
  EXPECT_EQ(routing.InkOf(5), red);
  EXPECT_EQ(routing.InkOf(1), dimmed);
  EXPECT_EQ(routing.InkOf(3), dimmed);
  for (int plain : {0, 2, 4}) EXPECT_EQ(routing.InkOf(plain), ink) << plain;
  EXPECT_FALSE(Main->IsModified());

  Type("x");  // out of date: the routing shows in grey alone
  const QColor grey = DimmedText(routing.palette());
  for (int line : {1, 2, 5}) EXPECT_EQ(routing.InkOf(line), grey) << line;
  EXPECT_TRUE(Main->RouteGrey());
  Trigger("MMRoute");
  EXPECT_EQ(routing.InkOf(5), red);

  // Typing a comment into a line colours it; the colours are no change of the text.
  editor.moveCursor(QTextCursor::Start);
  Type("//");
  EXPECT_TRUE(WaitFor([&] { return LineColour(editor, 0) == dimmed; }));
  Trigger("MMSave");
  QTest::qWait(20);
  EXPECT_FALSE(Main->IsModified());
  EXPECT_TRUE(editor.document()->isUndoAvailable());
}

// A drag event of the given kind carrying local files, over a widget; whether it was taken. As
// the window system's drags do, it goes to the first widget upwards that takes drops.
bool SendFileDrag(QWidget* over, QEvent::Type type, const std::vector<std::string>& files) {
  QWidget* target = over;
  while (!target->acceptDrops() && !target->isWindow()) target = target->parentWidget();
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
  data.setUrls(urls);
  const QPoint at = target->rect().center();
  if (type == QEvent::DragEnter) {
    QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);  // a drop ends a drag that entered first
  QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
  return event.isAccepted();
}

TEST_F(FmMainTest, Drop_opensAConfigurationThroughThePrompt) {
  Start();
  const std::string cfg = Doom.Write("dropped.CFG", "d 1");
  const std::string text = Doom.Write("notes.txt", "n 1");
  QWidget* editor = Editor()->viewport();
  EXPECT_FALSE(SendFileDrag(editor, QEvent::DragEnter, {text}));  // refused, not typed in
  EXPECT_FALSE(SendFileDrag(editor, QEvent::Drop, {text}));
  EXPECT_EQ(Main->EditorText(), "");
  EXPECT_TRUE(SendFileDrag(editor, QEvent::DragEnter, {text, cfg}));

  Type("x");
  Fake.Answers = {TModalResult::Cancel};
  EXPECT_TRUE(SendFileDrag(editor, QEvent::Drop, {cfg}));
  ASSERT_TRUE(WaitFor([&] { return !Fake.Shown.empty(); }));
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{"Wanna save before doing this?"});
  EXPECT_EQ(Main->EditorText(), "x");

  Fake.Answers = {TModalResult::No};
  DragRouteTo(100);  // a routing pane to drop on
  SendFileDrag(Routing()->viewport(), QEvent::Drop, {text, cfg});
  ASSERT_TRUE(WaitFor([&] { return Main->DocumentName() == cfg; }));
  EXPECT_EQ(Main->EditorText(), "d 1");
  EXPECT_FALSE(Main->IsModified());
  EXPECT_EQ(GlobalIni.CfgPath, Doom.Dir());  // remembered as Open does
  EXPECT_EQ(Action("MMRecent1")->text().toStdString(), "&1 " + cfg);

  const std::string other = Doom.Write("other.cfg", "o 1");  // onto the window's frame
  SendFileDrag(Main.get(), QEvent::Drop, {other});
  EXPECT_TRUE(WaitFor([&] { return Main->DocumentName() == other; }));
}

TEST_F(FmMainTest, Drop_fromAFolderWithALineBreak_keepsTheRememberedFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows allows no line break in a name";
#endif
  Start();
  GlobalIni.CfgPath = Doom.Dir();
  const std::string cfg = Doom.Write("a\nexec y/dropped.cfg", "d 1");
  SendFileDrag(Editor()->viewport(), QEvent::Drop, {cfg});
  ASSERT_TRUE(WaitFor([&] { return Main->DocumentName() == cfg; }));
  EXPECT_EQ(Main->EditorText(), "d 1");
  EXPECT_EQ(GlobalIni.CfgPath, Doom.Dir());
  EXPECT_EQ(Fake.Texts(), std::vector<std::string>{});  // the settings were saved
}

TEST_F(FmMainTest, RecentFiles_listTheLastEightOpenedOrSavedInTheirOwnFile) {
  const std::string start = Doom.Write("start.cfg", "s 1");
  Start(start);
  std::vector<std::string> files;
  for (int i = 1; i <= 8; ++i) files.push_back(Doom.Write("f" + std::to_string(i) + ".cfg", "x"));
  for (const std::string& file : files) OpenFile(file);
  auto listed = [&] {
    std::vector<std::string> items;
    for (QAction* a : Main->findChild<QMenu*>("MMRecent")->actions())
      if (!a->isSeparator()) items.push_back(a->text().toStdString());
    return items;
  };
  std::vector<std::string> expected;
  for (int i = 8; i >= 1; --i) expected.push_back("&" + std::to_string(9 - i) + " " + files[i - 1]);
  expected.push_back("&Clear list");
  EXPECT_EQ(listed(), expected);  // the start file was the ninth
  std::string stored;
  for (int i = 8; i >= 1; --i) stored += files[i - 1] + "\r\n";
  EXPECT_EQ(TTempDir::Read(Ini.Path("recent.txt")), stored);
  EXPECT_EQ(IniText().find("f1.cfg"), std::string::npos);  // vsl.ini keeps its own lines

  Trigger("MMRecent8");  // the oldest moves to the front
  EXPECT_EQ(Main->DocumentName(), files[0]);
  EXPECT_EQ(Action("MMRecent1")->text().toStdString(), "&1 " + files[0]);

  Fake.Files = {Doom.Path("saved & new.cfg")};
  Trigger("MMSaveAs");  // a save counts; an ampersand shows as itself
  EXPECT_EQ(Action("MMRecent1")->text().toStdString(), "&1 " + Doom.Path("saved && new.cfg"));

  std::filesystem::remove(files[7]);
  Type("x");
  Fake.Shown.clear();
  Fake.Answers = {TModalResult::No};
  Trigger("MMRecent3");  // f8: gone, reported and dropped from the list
  EXPECT_EQ(Fake.Texts(), (std::vector<std::string>{"Wanna save before doing this?",
                                                    "ERROR: File not found! - " + files[7]}));
  EXPECT_EQ(listed().size(), 8u);  // seven files and Clear list
  EXPECT_EQ(TTempDir::Read(Ini.Path("recent.txt")).find("f8.cfg"), std::string::npos);

  // A file gone since leaves the list as soon as the menu opens, before anything is picked.
  QMenu* recent = Main->findChild<QMenu*>("MMRecent");
  std::filesystem::remove(files[6]);
  recent->popup(Main->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(recent));
  recent->hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(listed().size(), 7u);
  EXPECT_EQ(TTempDir::Read(Ini.Path("recent.txt")).find("f7.cfg"), std::string::npos);

  // Picked in the open menu, as the user does: the menu is refilled under the item picked.
  const std::string second = recent->actions()[1]->text().toStdString().substr(3);
  recent->popup(Main->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(recent));
  recent->setActiveAction(recent->actions()[1]);
  QTest::keyClick(recent, Qt::Key_Return);
  EXPECT_TRUE(WaitFor([&] { return Main->DocumentName() == second; }));
  EXPECT_EQ(Action("MMRecent1")->text().toStdString(), "&1 " + second);

  Trigger("MMRecentClear");
  EXPECT_EQ(listed(), std::vector<std::string>{"&Clear list"});
  EXPECT_FALSE(Action("MMRecent")->isEnabled());
  EXPECT_EQ(TTempDir::Read(Ini.Path("recent.txt")), "");
}

TEST_F(FmMainTest, RecentFiles_damagedListFileGivesTheEntriesItStillHolds) {
  Ini.Write("recent.txt", "\r\n" + Doom.Path("a.cfg") + "\r\nbad\x01line\r\n" +
                              std::string(3, '\0') + "\n" + Doom.Path("a.cfg") + "\r\n/b.cfg");
  Start();
  EXPECT_EQ(Action("MMRecent1")->text().toStdString(), "&1 " + Doom.Path("a.cfg"));
  EXPECT_EQ(Action("MMRecent2")->text().toStdString(), "&2 /b.cfg");
  EXPECT_EQ(Action("MMRecent3"), nullptr);
  EXPECT_TRUE(Action("MMRecent")->isEnabled());
  EXPECT_TRUE(Fake.Shown.empty());
}

TEST_F(FmMainTest, ExportRouting_writesThePanesTextToTheChosenFile) {
  const std::string cfg = Doom.Write("server.cfg", "a 1\r\nexec gone.cfg\r\n// \xE9t\xE9");
  Start(cfg);
  Trigger("MMRoute");
  Fake.Files = {std::nullopt};
  Trigger("Saveroutingas1");  // cancelled: nothing written
  ASSERT_EQ(Fake.Shown.size(), 1u);
  const TFileDialogRequest& request = Fake.Shown[0].Request;
  EXPECT_EQ(request.Title, "Export Routing as...");
  EXPECT_EQ(request.DialogKind, TFileDialogRequest::Kind::Save);
  EXPECT_EQ(request.FileName, Doom.Path("server-routing.txt"));
  EXPECT_EQ(request.Filter, "Routing (*.txt)|*.txt|All Files (*)|*");

  const std::string out = Doom.Path("routing.txt");
  Fake.Files = {out};
  Trigger("Saveroutingas1");
  EXPECT_EQ(TTempDir::Read(out), "[" + cfg + "]\r\na 1\r\n  [" + Doom.Path("gone.cfg") +
                                     "]\r\n  [ERROR: File not found! - " + Doom.Path("gone.cfg") +
                                     "]\r\n// \xE9t\xE9");
  EXPECT_EQ(Main->DocumentName(), cfg);  // the document stays as it was
  EXPECT_FALSE(Main->IsModified());

  Fake.Shown.clear();
  {
    const TFullTarget full(Doom);
    Fake.Files = {Doom.Path("gone/routing.txt"), full.Path};
    Trigger("Saveroutingas1");
    Trigger("Saveroutingas1");
    EXPECT_EQ(
        Fake.Texts(),
        (std::vector<std::string>{
            "Export Routing as...", "Could not export Routing!\r" + Doom.Path("gone/routing.txt"),
            "Export Routing as...", "Could not export Routing!\r" + full.Path}));
  }

  Trigger("MMNew");  // untitled: proposed in the remembered folder
  GlobalIni.CfgPath = "/cfgs/";
  Fake.Shown.clear();
  Trigger("Saveroutingas1");
  EXPECT_EQ(Fake.Shown[0].Request.FileName, "/cfgs/routing.txt");
}

}  // namespace
